#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The name of an archive's definition file in a job's workspace.
inline const QString kPdfaDefinitionName = QStringLiteral("pdfa_def.ps");
inline const QString kPdfaIntentName = QStringLiteral("pdfa_intent.ps");

// Ghostscript's own sRGB profile for the Ghostscript at ghostscriptPath: the
// "iccprofiles" folder of the installation it belongs to
// (<prefix>/share/ghostscript/<version>/iccprofiles/srgb.icc, the newest
// version first), found from the program's path and from the path its links
// lead to. Empty when there is none. Looked up once per program and process.
QString FindSrgbProfile(const QString &ghostscriptPath);

// The document's title from the "%%Title:" comment of its header, read from
// the open document at offsets of its own (its file offset stays); empty
// without one. A title written as a PostScript string "(…)" is read as one.
// Bytes that are not UTF-8 are read as Latin-1.
QString DocumentTitle(int document);

// A title as Ghostscript keeps it in a PDF/A: plain printable ASCII without
// parentheses or backslashes. Ghostscript drops the whole document
// information of a PDF/A for any other text (as of 10.0). Umlauts become two
// letters ("ä" -> "ae"), accents are left off, parentheses become brackets, a
// backslash a slash, anything else "?".
QByteArray ArchiveTitle(const QString &title);

// The PostScript file read before the document for a PDF/A: the document's
// links made printable and its information put into ASCII, as PDF/A takes
// them, and the title (when not empty) for a document that sets none.
QByteArray PdfaDefinition(const QString &title);
// The PostScript file read after the document: the output intent with the
// sRGB profile at profilePath. Before the document, a page that pushes
// Ghostscript's transparency device (as pgf's driver does) would cost the
// catalogue its output intent. When the profile cannot be read it says so
// in a line that PdfaLostLines() finds.
QByteArray PdfaOutputIntent(const QString &profilePath);

// The lines of Ghostscript's output that say the PDF is not PDF/A after all:
// it went back to an ordinary PDF, gave up on PDF/A, or could not embed a
// font. Empty when it kept to PDF/A.
QStringList PdfaLostLines(const QByteArray &transcript);
