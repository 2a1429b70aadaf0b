#pragma once

#include <QByteArray>
#include <QStringList>

// What a PDF that was made lacks of what its document holds, for a note
// beside the success: the PDF itself and Ghostscript's transcript tell it.

// How much of a PDF's end is read for its fonts: pdfwrite writes fonts and
// their glyphs when it closes the file, after the pages.
inline constexpr qint64 kFontTailBytes = qint64(8) << 20;

// True when the PDF's text is set in bitmap fonts: a Type 3 font whose
// glyphs are image masks, as dvips makes of PK fonts (blurry on screen, not
// searchable). Only the last kFontTailBytes of the open file are read.
bool HasBitmapFonts(int descriptor);
// The same for the PDF's bytes (or their end).
bool HasBitmapFonts(const QByteArray &pdf);

// Ghostscript's lines saying that it left something of the document out
// (an annotation not present in the output, document information it
// discarded), each once, in their order.
QStringList LeftOutLines(const QByteArray &transcript);
