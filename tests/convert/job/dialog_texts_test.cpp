// What the dialogs, logs and the window's line say, in German and in
// English, where their wording was set right (one word for one thing in each
// language): each text as the user reads it, filled in as the program fills
// it in.
#include "convert/fonts/MissingFonts.h"
#include "convert/job/ConversionTexts.h"
#include "convert/job/VerdictDialogs.h"
#include "convert/queue/BatchReport.h"
#include "convert/watch/WatchTexts.h"
#include "fontsheet/FontSheetTexts.h"
#include "install/InstallationHelp.h"
#include "platform/desktop/MessageDialog.h"
#include "platform/text/PlatformTexts.h"
#include "platform/text/SystemErrorText.h"
#include "platform/text/Translations.h"
#include "ui/WatchingTexts.h"
#include "ui/WindowTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <string>

using namespace ConversionTexts;

namespace
{

// A queued file under /docs/ with the given outcome. finished sets both started and finished, so
// false gives a file that never began. Only a Converted outcome marks its PDF as placed.
QueuedFile file(const QString &name, ConversionJob::Outcome outcome, bool finished = true)
{
    QueuedFile file;
    file.input = QStringLiteral("/docs/") + name;
    file.started = file.finished = finished;
    file.outcome = outcome;
    file.pdfPlaced = outcome == ConversionJob::Outcome::Converted;
    return file;
}

// A file whose run ended for missing fonts, listing them; its PDF counts as not placed unless the
// caller sets pdfPlaced.
QueuedFile withMissingFonts(const QString &name, const QByteArrayList &fonts)
{
    QueuedFile missing = file(name, ConversionJob::Outcome::FontsMissing);
    missing.missingFonts = fonts;
    return missing;
}

// Installation help for Linux, read from an os-release file that says ID=debian, so the text names
// apt; the temporary folder lives until the explanation has been built.
QString linuxInstallation()
{
    QTemporaryDir folder;
    const QString osRelease = folder.filePath(QStringLiteral("os-release"));
    QFile release(osRelease);
    // If the file cannot be written, a sentence matching neither language comes back, so the
    // comparison fails and shows why.
    if (!release.open(QIODevice::WriteOnly) || release.write("ID=debian\n") < 0)
        return QStringLiteral("cannot write os-release");
    release.close();
    return InstallationHelp(InstallationHelp::System::Linux, {}, {osRelease}).explanation();
}

// One text to compare: what labels the failure trace, shown builds the text, and german and
// english are what it must read as, in UTF-8.
struct Wording {
    const char *what;
    // Called once per language after the translations are installed, so a text built inside it is
    // filled in the language then in force.
    std::function<QString()> shown;
    const char *german;
    const char *english;
};

// Asked each time: the reason is told in the language spoken at the time.
QString fullDisk()
{
    return SystemErrorText(ENOSPC);
}

// Each entry builds its text as the program does, from the same constants and dialog builders with
// sample paths and numbers, so a change of wording or of how parts are joined shows up here.
const Wording kWordings[] = {
    {"the kind below the success text",
     [] { return SuccessDialog(QStringLiteral("/d/a.pdf"), PdfKind::SmallFile, {}).explanation; },
     "Die PDF-Datei wurde erstellt:\n/d/a.pdf\nPDF-Art: Kleine Datei",
     "The PDF file was created:\n/d/a.pdf\nPDF type: Small File"},
    {"what a PDF lacks, below the success text",
     [] {
         // Each note gets its own line with the note prefix, and Ghostscript's message passed to
         // kLeftOutNote stays untranslated in both languages. PdfKind::Standard adds no type line,
         // whereas SmallFile in the first entry does.
         return SuccessDialog(QStringLiteral("/d/a.pdf"), PdfKind::Standard, {},
                              {kBitmapFontsNote.toString(),
                               kLeftOutNote.arg(QStringLiteral("annotation will not be present"))})
             .explanation;
     },
     "Die PDF-Datei wurde erstellt:\n/d/a.pdf\n"
     "Hinweis: Der Text ist in Bitmap-Schriften gesetzt (unscharf, nicht durchsuchbar).\n"
     "Hinweis: Ghostscript hat etwas weggelassen: annotation will not be present",
     "The PDF file was created:\n/d/a.pdf\n"
     "Note: The text is set in bitmap fonts (blurry, not searchable).\n"
     "Note: Ghostscript left something out: annotation will not be present"},
    {"what a PDF lacks, in a batch's summary",
     [] {
         // A converted file with a note is listed among the files created with notes, as its name
         // and then the note, without the note prefix.
         QueuedFile told = file(QStringLiteral("a.ps"), ConversionJob::Outcome::Converted);
         told.notes = {kBitmapFontsNote.toString()};
         // One file, converted and placed, gives 1 of 1; false leaves out the cancellation line
         // that true adds further below.
         return BatchSummaryDialog({told}, {}, false, PdfKind::Standard).explanation;
     },
     "1 von 1 Datei wurde in PDF konvertiert.\n\nErstellt, mit Hinweisen:\n"
     "  • a.ps: Der Text ist in Bitmap-Schriften gesetzt (unscharf, nicht durchsuchbar).",
     "1 of 1 file was converted to PDF.\n\nCreated, with notes:\n"
     "  • a.ps: The text is set in bitmap fonts (blurry, not searchable)."},
    {"the question of a single drop, and its buttons",
     [] {
         // A single missing font gets the substitute suggestion and a yes/no question.
         const MessageDialog dialog = MissingFontsDialog({"LucidaGrande"});
         // The explanation and both button captions are joined with | so one comparison covers all
         // three.
         return dialog.explanation + QLatin1Char('|') + dialog.actionButton.caption +
                QLatin1Char('|') + dialog.cancelButton.caption;
     },
     "Folgende Fonts wurden nicht gefunden:\n\n  • LucidaGrande\n\n"
     "Vorgeschlagener Ersatz für 'LucidaGrande':\n  → Helvetica\n\n"
     "Soll die Konvertierung mit dem Ersatzfont wiederholt werden?|"
     "Ja, Ersatzfont verwenden|Nein, abbrechen",
     "The following fonts were not found:\n\n  • LucidaGrande\n\n"
     "Suggested substitute for 'LucidaGrande':\n  → Helvetica\n\n"
     "Convert again with the substitute font?|Yes, Use the Substitute Font|No, Cancel"},
    {"the fonts substituted, below the success text",
     [] {
         // The list of substituted fonts adds its own line after the path.
         return SuccessDialog(QStringLiteral("/d/a.pdf"), PdfKind::Standard, {"LucidaGrande"})
             .explanation;
     },
     "Die PDF-Datei wurde erstellt:\n/d/a.pdf\nErsetzte Fonts: LucidaGrande",
     "The PDF file was created:\n/d/a.pdf\nSubstituted fonts: LucidaGrande"},
    {"substitutes used up", [] { return kStillMissingLine.arg(3).arg(QStringLiteral("Foo")); },
     "Auch nach 3 Durchgängen mit Ersatzfonts fehlen noch Fonts: Foo",
     "Fonts are still missing after 3 rounds with substitute fonts: Foo"},
    {"a transcript cut in the middle", [] { return kOmittedOutputLine.arg(2048); },
     "[… 2048 Bytes der Ausgabe ausgelassen …]", "[… 2048 bytes of output omitted …]"},
    {"a failure before Ghostscript ran has no heading of its output",
     [] {
         // false means no transcript heading, so the explanation is the sentence alone, with the
         // system's reason for EROFS at its end.
         return FailureDialog(
                    kCannotCreateOutput.arg(QStringLiteral("/d/a.pdf"), SystemErrorText(EROFS)),
                    false)
             .explanation;
     },
     "Die PDF-Datei kann in diesem Ordner nicht erstellt werden: /d/a.pdf: Der Datenträger ist "
     "schreibgeschützt",
     "The PDF file cannot be created in this folder: /d/a.pdf: The disk is read-only"},
    {"a PDF that cannot be put where it belongs",
     [] { return kCannotReplaceOutput.arg(QStringLiteral("/d/a.pdf"), SystemErrorText(EACCES)); },
     "Die PDF-Datei kann nicht am Zielort abgelegt werden: /d/a.pdf: Keine Berechtigung",
     "The PDF file cannot be moved into place: /d/a.pdf: Permission denied"},
    {"a PDF that cannot be moved to another file system",
     [] { return kCannotReplaceOutput.arg(QStringLiteral("/d/a.pdf"), SystemErrorText(EXDEV)); },
     "Die PDF-Datei kann nicht am Zielort abgelegt werden: /d/a.pdf: Über Dateisystemgrenzen "
     "hinweg nicht möglich",
     "The PDF file cannot be moved into place: /d/a.pdf: Not possible across file systems"},
    {"no memory left",
     [] { return FontSheetTexts::kCannotWriteSheet.arg(FailureText(std::bad_alloc())); },
     "Die Fontübersicht kann nicht gespeichert werden: Nicht genug Arbeitsspeicher",
     "The font overview cannot be saved: Not enough memory"},
    // The same fact in the same words, whether a drop or a watched folder
    // meets it.
    {"an input that is a folder",
     [] { return kCannotOpenInput.arg(QStringLiteral("/d/a.ps"), PlatformTexts::kIsFolder); },
     "Die Eingabedatei kann nicht geöffnet werden: /d/a.ps: Es ist ein Ordner",
     "The input file cannot be opened: /d/a.ps: It is a folder"},
    {"an input that is a pipe",
     [] {
         // The same cannot-open sentence as for a folder, with the reason for anything that is not
         // a regular file.
         return kCannotOpenInput.arg(QStringLiteral("/d/a.ps"), PlatformTexts::kIsNoRegularFile);
     },
     "Die Eingabedatei kann nicht geöffnet werden: /d/a.ps: Es ist keine gewöhnliche Datei, "
     "sondern etwa eine Pipe oder ein Gerät",
     "The input file cannot be opened: /d/a.ps: It is not a regular file but something like a "
     "pipe or a device"},
    {"entries a watched folder sets aside",
     [] {
         // One sentence with three reasons: the watcher sets entries aside with the same reason
         // texts the drop uses.
         return WatchTexts::kNotOpened.arg(PlatformTexts::kIsFolder) + QLatin1Char('|') +
                WatchTexts::kNotOpened.arg(PlatformTexts::kIsLink) + QLatin1Char('|') +
                WatchTexts::kNotOpened.arg(PlatformTexts::kIsNoRegularFile);
     },
     "Der Eintrag wird nicht geöffnet: Es ist ein Ordner|"
     "Der Eintrag wird nicht geöffnet: Es ist ein symbolischer Link|"
     "Der Eintrag wird nicht geöffnet: Es ist keine gewöhnliche Datei, sondern etwa eine Pipe "
     "oder ein Gerät",
     "The entry is not opened: It is a folder|The entry is not opened: It is a symbolic link|"
     "The entry is not opened: It is not a regular file but something like a pipe or a device"},
    {"a watched folder that cannot be made",
     [] {
         // Two arguments, the folder's path and the reason, filled in that order.
         return WatchTexts::kCannotOpenFolder.arg(QStringLiteral("/w/In"), SystemErrorText(EACCES));
     },
     "Der Ordner /w/In kann nicht angelegt oder geöffnet werden: Keine Berechtigung",
     "The folder /w/In cannot be created or opened: Permission denied"},
    {"the copies a preparation writes",
     [] {
         // One reason serves all seven lines; the two too-large lines take 4 as the size in GiB,
         // as the expected text shows.
         const QString reason = SystemErrorText(ENOSPC);
         return QStringList{kCannotWriteRepairedCopy.arg(reason),
                            kCannotReadRepairedCopy.arg(reason),
                            kCannotOpenRepairFolder.arg(reason),
                            kRepairedCopyTooLarge.arg(4),
                            kCannotWriteFigureCopy.arg(reason),
                            kCannotOpenFigureFolder.arg(reason),
                            kFigureCopyTooLarge.arg(4)}
             .join(QLatin1Char('\n'));
     },
     "Die korrigierte Kopie kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz "
     "mehr frei\n"
     "Die korrigierte Kopie kann nicht gelesen werden: Auf dem Datenträger ist kein Platz mehr "
     "frei\n"
     "Der Ordner für die korrigierte Kopie kann nicht geöffnet werden: Auf dem Datenträger ist "
     "kein Platz mehr frei\n"
     "Die korrigierte Kopie würde größer als 4 GiB werden.\n"
     "Die zugeschnittene Kopie kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz "
     "mehr frei\n"
     "Der Ordner für die zugeschnittene Kopie kann nicht geöffnet werden: Auf dem Datenträger ist "
     "kein Platz mehr frei\n"
     "Die zugeschnittene Kopie würde größer als 4 GiB werden.",
     "The corrected copy cannot be written: No space left on the disk\n"
     "The corrected copy cannot be read: No space left on the disk\n"
     "The folder of the corrected copy cannot be opened: No space left on the disk\n"
     "The corrected copy would be larger than 4 GiB.\n"
     "The cropped copy cannot be written: No space left on the disk\n"
     "The folder of the cropped copy cannot be opened: No space left on the disk\n"
     "The cropped copy would be larger than 4 GiB."},
    {"an input that cannot be read",
     [] { return kCannotRepairInput.arg(kCannotReadInput.arg(SystemErrorText(EIO))); },
     "Die Eingabedatei kann nicht vorbereitet werden: Sie kann nicht gelesen werden: "
     "Fehler beim Lesen oder Schreiben des Datenträgers",
     "The input file cannot be prepared: It cannot be read: Input/output error on the disk"},
    {"the working folder", [] { return kCannotPrepareWorkspace.arg(fullDisk()); },
     "Der Arbeitsordner für die Konvertierung kann nicht angelegt werden: Auf dem Datenträger ist "
     "kein Platz mehr frei",
     "The conversion's working folder cannot be created: No space left on the disk"},
    {"no valid PDF/A", [] { return kPdfaLostHead.toString(); },
     "Ghostscript konnte kein gültiges PDF/A erstellen; es wurde keine PDF-Datei abgelegt:",
     "Ghostscript could not create a valid PDF/A; no PDF file was written:"},
    {"no sandbox profile",
     [] { return kCannotConfine.arg(kNoSandboxProfile.arg(QStringLiteral("/usr/bin/gs"))); },
     "Ghostscript kann nicht in seiner Sandbox gestartet werden: Für /usr/bin/gs lässt sich kein "
     "Sandbox-Profil schreiben.",
     "Ghostscript cannot be started in its sandbox: No sandbox profile can be written for "
     "/usr/bin/gs."},
    {"the same PDF", [] { return kSameOutputLine.arg(QStringLiteral("a.eps")); },
     "Dieselbe PDF-Datei wird bereits aus a.eps erstellt.",
     "The same PDF file is already being created from a.eps."},
    {"the substitution file", [] { return kCannotWriteSubstitution.arg(fullDisk()); },
     "Die Datei für die Fontersetzung kann nicht geschrieben werden: Auf dem Datenträger ist kein "
     "Platz mehr frei",
     "The font substitution file cannot be written: No space left on the disk"},
    {"no sRGB profile", [] { return kNoSrgbProfile.arg(QStringLiteral("/usr/bin/gs")); },
     "Für PDF/A fehlt das sRGB-Farbprofil von Ghostscript (iccprofiles/srgb.icc) in der "
     "Installation von /usr/bin/gs.",
     "PDF/A needs Ghostscript's sRGB color profile (iccprofiles/srgb.icc), which the "
     "installation of /usr/bin/gs lacks."},
    {"the font overview not saved",
     [] { return FontSheetTexts::kCannotWriteSheet.arg(fullDisk()); },
     "Die Fontübersicht kann nicht gespeichert werden: Auf dem Datenträger ist kein Platz mehr "
     "frei",
     "The font overview cannot be saved: No space left on the disk"},
    {"the batch's question of one file and one font",
     [] {
         // One file with one font: the question speaks of one file and one substitute.
         const MessageDialog dialog =
             BatchFontsDialog({withMissingFonts(QStringLiteral("a.ps"), {"LucidaGrande"})});
         // Only the action button is compared here, beside the explanation.
         return dialog.explanation + QLatin1Char('|') + dialog.actionButton.caption;
     },
     "In dieser Datei fehlen Fonts:\n\na.ps:\n  • LucidaGrande\n\n"
     "Vorgeschlagener Ersatz für 'LucidaGrande':\n  → Helvetica\n\n"
     "Soll diese Datei mit dem Ersatzfont erneut konvertiert werden?|Ja, Ersatzfont verwenden",
     "This file uses fonts that are not installed:\n\na.ps:\n  • LucidaGrande\n\n"
     "Suggested substitute for 'LucidaGrande':\n  → Helvetica\n\n"
     "Convert this file again with the substitute font?|Yes, Use the Substitute Font"},
    {"the batch's question of two files and two fonts",
     [] {
         // Two files with one font each switch the heading, the question and the button to the
         // plural.
         const MessageDialog dialog =
             BatchFontsDialog({withMissingFonts(QStringLiteral("a.ps"), {"LucidaGrande"}),
                               withMissingFonts(QStringLiteral("b.ps"), {"Futura-Bold"})});
         // Only the first and the last line are compared, the heading and the question; the
         // per-file lists between them are left out.
         return dialog.explanation.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('|') +
                dialog.explanation.section(QLatin1Char('\n'), -1) + QLatin1Char('|') +
                dialog.actionButton.caption;
     },
     "In diesen Dateien fehlen Fonts:|"
     "Sollen diese Dateien mit den Ersatzfonts erneut konvertiert werden?|"
     "Ja, Ersatzfonts verwenden",
     "These files use fonts that are not installed:|"
     "Convert these files again with the substitute fonts?|Yes, Use the Substitute Fonts"},
    {"a cancelled batch's summary",
     [] {
         // true marks the batch as cancelled. b.ps never started, so it is counted as not
         // converted, and SmallFile adds the type line that Standard leaves out.
         return BatchSummaryDialog(
                    {file(QStringLiteral("a.ps"), ConversionJob::Outcome::Converted),
                     file(QStringLiteral("b.ps"), ConversionJob::Outcome::Failed, false)},
                    {}, true, PdfKind::SmallFile)
             .explanation;
     },
     "1 von 2 Dateien wurde in PDF konvertiert.\nPDF-Art: Kleine Datei\n"
     "Abgebrochen: 1 Datei wurde nicht in PDF konvertiert.",
     "1 of 2 files was converted to PDF.\nPDF type: Small File\n"
     "Canceled: 1 file was not converted."},
    {"a batch's summary of fonts substituted and fonts missing",
     [] {
         // a.ps was converted with a substitute, while b.ps keeps its font missing.
         QueuedFile substituted = file(QStringLiteral("a.ps"), ConversionJob::Outcome::Converted);
         substituted.substitutedFonts = {"LucidaGrande"};
         QueuedFile missing = withMissingFonts(QStringLiteral("b.ps"), {"Futura-Bold"});
         // Placing b.ps's PDF makes the count 2 of 2 and lists b.ps under the files created with
         // missing fonts.
         missing.pdfPlaced = true;
         // The missing-font section comes before the substitution section, although a.ps was given
         // first.
         return BatchSummaryDialog({substituted, missing}, {}, false, PdfKind::Standard)
             .explanation;
     },
     "2 von 2 Dateien wurden in PDF konvertiert.\n\n"
     "Mit fehlenden Fonts erstellt (ohne Ersatzfont):\n  • b.ps: Futura-Bold\n\n"
     "Mit Ersatzfonts erstellt:\n  • a.ps: LucidaGrande",
     "2 of 2 files were converted to PDF.\n\n"
     "Created with missing fonts (no substitute):\n  • b.ps: Futura-Bold\n\n"
     "Created with substitute fonts:\n  • a.ps: LucidaGrande"},
    {"the installation help's buttons",
     [] { return InstallTexts::kHelpButton + QLatin1Char('|') + InstallTexts::kLaterButton; },
     "Installationshilfe|Später", "Installation Help|Later"},
    {"the installation help on Linux", linuxInstallation,
     "Für die PDF-Erstellung wird Ghostscript benötigt.\n\nInstallation unter Linux:\n"
     "1. Terminal öffnen\n2. Befehl eingeben:\n   sudo apt install ghostscript",
     "Ghostscript is needed to create PDF files.\n\nInstalling on Linux:\n"
     "1. Open a terminal\n2. Enter the command:\n   sudo apt install ghostscript"},
    {"the installation help on macOS names its Terminal",
     [] { return InstallTexts::Explanation(); },
     "Für die PDF-Erstellung wird Ghostscript benötigt.\n\nInstallation unter macOS:\n"
     "1. Terminal öffnen\n2. Befehl eingeben:\n   brew install ghostscript",
     "Ghostscript is needed to create PDF files.\n\nInstalling on macOS:\n"
     "1. Open Terminal\n2. Enter the command:\n   brew install ghostscript"},
    {"what a screen reader says of the drop zone",
     [] { return WindowTexts::kDropZoneDescription.toString(); },
     "PostScript-Dateien (.ps, .eps) hierher ziehen, um sie in PDF zu konvertieren.",
     "Drag PostScript files (.ps, .eps) here to convert them to PDF."},
    // The window's line while it watches, whole: a folder gone and the counts.
    {"the window's line while it watches",
     [] {
         // The unreachable part takes the watched folders and the one not reachable, and the
         // counts take converted and failed; both then fill the whole line. Folder names stay as
         // given in either language.
         return WatchingTexts::kWatchingLineWithCounts.arg(
                    WatchingTexts::kWatchingUnreachable.arg(QStringLiteral("PDF-Eingang, Scans"),
                                                            QStringLiteral("Scans")),
                    WatchingTexts::kWatchingCounts.arg(3).arg(1)) +
                QLatin1Char('|') + WatchingTexts::kResultsTitle;
     },
     "Überwacht: PDF-Eingang, Scans – nicht erreichbar: Scans – 3 konvertiert, 1 fehlgeschlagen|"
     "Ergebnisse der Überwachung",
     "Watching: PDF-Eingang, Scans – not reachable: Scans – 3 converted, 1 failed|Watch Results"},
};

} // namespace

// Each entry is shown in German and then in English, with the translations installed anew before
// each call so the text is built in that language.
TEST(DialogTexts, ReadAsWholeSentencesInEitherLanguage)
{
    for (const Wording &wording : kWordings) {
        SCOPED_TRACE(wording.what);
        InstallTranslations(*QCoreApplication::instance(), QLocale(QLocale::German));
        // toStdString gives UTF-8, the encoding of the expected literals with their umlauts,
        // arrows and dashes.
        EXPECT_EQ(wording.shown().toStdString(), wording.german);
        InstallTranslations(*QCoreApplication::instance(), QLocale(QLocale::English));
        EXPECT_EQ(wording.shown().toStdString(), wording.english);
    }
    // The test ends with German installed again, not with the English of the last entry.
    InstallTranslations(*QCoreApplication::instance(), QLocale(QLocale::German));
}
