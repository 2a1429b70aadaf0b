/*
 * Holds the fixed English texts that the command-line runs print: the help's description and
 * option texts, usage errors, the per-file result lines and the reasons behind "failed" lines. A
 * text with %1, %2 or %3 is filled in by its user with QString::arg, as the watcher does with the
 * result and reachability lines. A text that ends in ": " or "beside " has no placeholder and
 * takes its detail by being joined to it. As C++17 inline variables in a header, every file that
 * includes them shares one definition of each constant.
 */
#pragma once

#include <QString>

// The command line's own texts, byte for byte as they are printed. The
// command line is a Unix tool: its texts are English, unlike the window's.
// What a watched folder writes into its logs, and the reasons it gives,
// speak the user's language, as when the window watches it.
namespace CommandLineTexts
{

// The help's opening text, printed above the option list. It spells out the line formats and exit
// statuses that the --convert, --watch and --thumbnail runs are described as producing, so it must
// change along with them.
inline const QString kDescription =
    QStringLiteral("Converts PostScript (.ps) and EPS (.eps) files to PDF with Ghostscript.\n"
                   "Without --convert, opens the window and converts the files named as if they\n"
                   "had been dropped on it.\n"
                   "\n"
                   "With --convert, prints one line per file, in the order the files are named:\n"
                   "  ok  INPUT -> OUTPUT\n"
                   "  ok  INPUT -> OUTPUT (substituted: NAME, NAME)\n"
                   "  failed  INPUT: REASON\n"
                   "  fonts  INPUT: missing NAME, NAME (suggested: SUBSTITUTE)\n"
                   "An \"ok\" line is followed by \"note  INPUT: TEXT\" for what the PDF lacks\n"
                   "of its document (bitmap fonts, something Ghostscript left out).\n"
                   "A failure's whole Ghostscript output goes to standard error.\n"
                   "\n"
                   "Exit status: 0 when every file was converted; 1 when any file failed (a file\n"
                   "with missing fonts counts as failed unless --substitute-fonts converted it);\n"
                   "2 when the command line was wrong; 128 and the signal's number when\n"
                   "SIGINT, SIGTERM or SIGHUP ended the run (no partial PDF is left).\n"
                   "\n"
                   "With --watch W, converts what is put into W/In, unattended, until SIGTERM or\n"
                   "SIGINT: each PDF goes to W/Out with its input, a file that fails to W/Errors\n"
                   "with NAME.log beside it. One line per file:\n"
                   "  ok  In/NAME -> Out/NAME.pdf\n"
                   "  failed  In/NAME: REASON\n"
                   "A REASON, like the logs, is in the window's language: German on a German\n"
                   "system or where the locale names no language, English elsewhere.\n"
                   "A signal lets nothing half-made remain; inputs under way stay in W/In, and\n"
                   "the exit status is 0; a folder that cannot be watched ends it with 1.\n"
                   "\n"
                   "With --thumbnail INPUT OUTPUT SIZE, draws the first page of INPUT (a path or\n"
                   "a file:// address) as a PNG whose longest side is SIZE pixels (1 to 4096)\n"
                   "at OUTPUT, for file managers; an EPS is cropped to its bounding box.\n"
                   "Exit status 0 with the picture written; 1 with none, and one line on\n"
                   "standard error saying why.");

// Option texts appear beside their option in the help. Where a text names <x>, the matching value
// name below must be x, or the help shows two different words.
inline const QString kConvertOption = QStringLiteral("Convert the files without opening a window.");
inline const QString kSubstituteFontsOption = QStringLiteral(
    "Convert files with missing fonts again, with substitutes for the missing fonts.");
inline const QString kOutputDirOption =
    QStringLiteral("Write the PDFs into <dir> instead of next to their inputs.");
// Shown as <dir> in the help; it matches the <dir> in kOutputDirOption.
inline const QString kOutputDirValue = QStringLiteral("dir");
inline const QString kPdfOption = QStringLiteral(
    "Make PDFs of this <kind>: standard (the default), pdfa (PDF/A-2b for archives), "
    "print (every font embedded, full-resolution images), small (150 dpi images) "
    "or gray (grayscale).");
// Matches the <kind> in kPdfOption, whose five kinds are the same list kUnknownPdfKind gives.
inline const QString kPdfValue = QStringLiteral("kind");
inline const QString kWatchOption = QStringLiteral(
    "Watch folder <W> and convert what is put into W/In (may be given more than once).");
// Matches the <W> in kWatchOption; the help's description also uses W for the watched folder.
inline const QString kWatchValue = QStringLiteral("W");
inline const QString kJobsOption =
    QStringLiteral("With --watch, convert at most <n> files at a time (default: one per core).");
// Matches the <n> in kJobsOption, which kBadJobs limits to 1 to 64.
inline const QString kJobsValue = QStringLiteral("n");
inline const QString kSettleOption = QStringLiteral(
    "With --watch, a file is taken once it has not been written for <seconds> (default: 1).");
inline const QString kPollOption = QStringLiteral(
    "With --watch, also read W/In again every <seconds> (default: every 5 seconds on a network "
    "share, where this machine is not told what other machines write; never on a local disk).");
// Shared by --settle, --poll and --timeout, whose three texts each name <seconds>.
inline const QString kSecondsValue = QStringLiteral("seconds");
inline const QString kThumbnailOption = QStringLiteral(
    "Draw the first page of INPUT as a PNG of SIZE pixels at OUTPUT (see above).");
// Applies only to --thumbnail runs; kTimeoutNeedsThumbnail is the error for using it without one.
inline const QString kTimeoutOption = QStringLiteral(
    "With --thumbnail, give up on a first page not drawn within <seconds> (default: 10).");
inline const QString kQuietOption = QStringLiteral("Print only the lines of files that failed.");
inline const QString kHelpOption = QStringLiteral("Print this help and exit.");
inline const QString kVersionOption = QStringLiteral("Print Pagora's version and exit.");
// Describes the positional arguments; kFilesSyntax is how they appear in the usage line.
inline const QString kFilesArgument = QStringLiteral("PostScript (.ps) or EPS (.eps) files.");
inline const QString kFilesSyntax = QStringLiteral("file...");

// Usage errors: "Pagora: <error>" and the hint below, on standard error.
inline const QString kUsageErrorHead = QStringLiteral("Pagora: ");
// Printed after a usage error, which appears as kUsageErrorHead followed by one of the error texts
// below.
inline const QString kUsageHint = QStringLiteral("Try 'Pagora --help'.");
// From here to kBadThumbnailSize, the texts are usage errors about how the options combine or
// about their values.
inline const QString kNoFiles = QStringLiteral("no files to convert");
inline const QString kNoDisplay =
    QStringLiteral("no display to open the window on; to convert without one, use --convert");
inline const QString kOptionsNeedConvert =
    QStringLiteral("--output-dir and --quiet go with --convert");
inline const QString kPdfNeedsConvert =
    QStringLiteral("--pdf goes with --convert or --watch; the window has its PDF menu");
inline const QString kSubstituteFontsNeedsConvert =
    QStringLiteral("--substitute-fonts goes with --convert or --watch");
// %1 is the kind as it was given, so an unknown word is echoed back beside the five valid kinds.
inline const QString kUnknownPdfKind =
    QStringLiteral("--pdf %1: unknown kind; use standard, pdfa, print, small or gray");
// %1 is the folder as it was given to --output-dir.
inline const QString kOutputDirNotAFolder = QStringLiteral("--output-dir %1: not a folder");
inline const QString kWatchWithConvert = QStringLiteral("--watch and --convert go apart");
inline const QString kWatchTakesNoFiles =
    QStringLiteral("--watch takes no files: put them into W/In");
inline const QString kJobsNeedWatch = QStringLiteral("--jobs goes with --watch");
inline const QString kWatchOptionsNeedWatch =
    QStringLiteral("--jobs, --settle and --poll go with --watch");
// %1: the option, %2: what was given.
inline const QString kBadSeconds =
    QStringLiteral("%1 %2: not a number of seconds from 0.1 to 3600");
// %1 is the value as it was given to --jobs.
inline const QString kBadJobs = QStringLiteral("--jobs %1: not a number from 1 to 64");
// Used when --output-dir or --quiet comes together with --watch, and it also says where --watch
// writes instead.
inline const QString kWatchOutputDir =
    QStringLiteral("--output-dir and --quiet go with --convert; --watch writes to W/Out");
inline const QString kThumbnailArguments =
    QStringLiteral("--thumbnail takes INPUT OUTPUT SIZE");
inline const QString kThumbnailAlone =
    QStringLiteral("--thumbnail goes alone, with --timeout at most");
inline const QString kTimeoutNeedsThumbnail = QStringLiteral("--timeout goes with --thumbnail");
// %1 is the SIZE as it was given; the valid range matches the one stated in kDescription.
inline const QString kBadThumbnailSize =
    QStringLiteral("--thumbnail SIZE %1: not a number of pixels from 1 to 4096");
inline const QString kNotLocalFile = QStringLiteral("%1: not a local file");
// The one line of a thumbnail that was not drawn: %1 the input, %2 why.
inline const QString kNoThumbnailLine = QStringLiteral("Pagora: %1: %2");
// A watched folder that cannot be watched: %1 the reason.
inline const QString kCannotWatch = QStringLiteral("cannot watch: %1");
// A watched folder gone (removed, moved away, unmounted) and back: %1 the
// folder.
inline const QString kNotReachable = QStringLiteral("%1: not reachable, waiting for it");
// The watcher fills %1, here and in kNotReachable, with the folder's cleaned path, flattened onto
// one line.
inline const QString kWatchedAgain = QStringLiteral("%1: watched again");

// The lines, one per file.
inline const QString kConvertedLine = QStringLiteral("ok  %1 -> %2");
// Appended to an "ok" line; %1 holds the substitute font names, which the help shows separated by
// commas.
inline const QString kSubstitutedSuffix = QStringLiteral(" (substituted: %1)");
// After a file's "ok" line, one for each thing its PDF lacks of the document.
inline const QString kNoteLine = QStringLiteral("note  %1: %2");
// %1 is the input and %2 the reason; the watcher fills both through OnOneLine, so one file gives
// exactly one line.
inline const QString kFailedLine = QStringLiteral("failed  %1: %2");
// %1 is the input, %2 the missing font names and %3 the suggested substitute.
inline const QString kFontsLine = QStringLiteral("fonts  %1: missing %2 (suggested: %3)");
// Above a failed file's Ghostscript output on standard error.
inline const QString kTranscriptHead = QStringLiteral("Output for %1:");

// The reasons of "failed" lines that are not Ghostscript's own.
inline const QString kNotPostScript = QStringLiteral("not a PostScript file");
inline const QString kNoSuchFile = QStringLiteral("no such file");
inline const QString kNoGhostscript = QStringLiteral("Ghostscript not found");
inline const QString kSameOutput = QStringLiteral("same PDF as %1");
inline const QString kGhostscriptFailed = QStringLiteral("Ghostscript failed");
// The number of seconds is part of the fixed text, not a placeholder.
inline const QString kTimedOut = QStringLiteral("Ghostscript was stopped after 30 seconds");
inline const QString kCrashed =
    QStringLiteral("Ghostscript was terminated from outside or crashed");
inline const QString kIncompletePdf =
    QStringLiteral("the PDF was not written completely (is the disk full?)");
// These prefixes, down to kCannotWriteDefinition, end without a placeholder, and the detail is
// joined on after them.
inline const QString kCannotCreateOutput = QStringLiteral("cannot create the PDF in this folder: ");
inline const QString kCannotReplaceOutput = QStringLiteral("cannot put the PDF in place: ");
inline const QString kCannotRepairInput = QStringLiteral("cannot prepare the input: ");
inline const QString kCannotWriteSubstitution =
    QStringLiteral("cannot write the substitute fonts: ");
inline const QString kCannotPrepareWorkspace = QStringLiteral("cannot create the working folder: ");
inline const QString kCannotConfine = QStringLiteral("cannot confine Ghostscript: ");
inline const QString kPdfaLost = QStringLiteral("not PDF/A, no PDF written: ");
inline const QString kNoSrgbProfile = QStringLiteral("no sRGB profile for PDF/A beside ");
inline const QString kCannotWriteDefinition = QStringLiteral("cannot write the PDF/A settings: ");

// The window's module is missing or broken: "Pagora: " and this, on standard
// error.
inline const QString kCannotLoadWindow = QStringLiteral("cannot load the window: %1");
// %1 is the window module and %2 the folders that were searched for it.
inline const QString kWindowModuleNotFound = QStringLiteral("%1 is in none of: %2");
// %1 names the module; the text is shown after kCannotLoadWindow and "Pagora: ".
inline const QString kWindowModuleNotSafe =
    QStringLiteral("%1 or a folder above it can be changed by other users");

} // namespace CommandLineTexts
