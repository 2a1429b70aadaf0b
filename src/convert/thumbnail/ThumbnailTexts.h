/*
 * Fixed one-line English messages for the thumbnailer, kept as inline QString constants so every
 * file that includes this header shares one definition of each; those with %1 are filled with
 * QString::arg(), and the rest are used as they stand.
 */
#pragma once

#include <QString>

// What the thumbnailer says: one line on standard error for a file manager's
// log, English like the rest of the command line.
namespace ThumbnailTexts
{

// Each text states the fault alone, without naming the file or the program.
inline const QString kNoGhostscript = QStringLiteral("Ghostscript was not found");
inline const QString kCannotOpen = QStringLiteral("cannot be opened: %1");
inline const QString kIsFolder = QStringLiteral("is a folder");
inline const QString kIsNoRegularFile = QStringLiteral("is no regular file");
inline const QString kEmpty = QStringLiteral("is empty");
inline const QString kNotPostScript = QStringLiteral("is no PostScript");
inline const QString kNoWorkspace = QStringLiteral("no workspace for Ghostscript: %1");
// %1 is a number of seconds, going by the unit written after it.
inline const QString kTimedOut =
    QStringLiteral("the first page was not drawn within %1 s");
inline const QString kFailed = QStringLiteral("Ghostscript could not draw the first page: %1");
inline const QString kCrashed = QStringLiteral("Ghostscript ended with signal %1");
inline const QString kTooLarge = QStringLiteral("Ghostscript wrote more than it may");
inline const QString kNoPage = QStringLiteral("the document draws no page");
inline const QString kNoPicture = QStringLiteral("Ghostscript wrote no picture");
inline const QString kCancelled = QStringLiteral("stopped before the picture was drawn");
inline const QString kCannotWrite = QStringLiteral("the picture cannot be written: %1");
// The three confinement lines each say what Ghostscript still runs with: first -dSAFER and the
// system-call filter, then -dSAFER alone.
inline const QString kWithoutLandlock =
    QStringLiteral("Landlock is not available here: Ghostscript runs with -dSAFER and the "
                   "system-call filter only");
inline const QString kUnconfined =
    QStringLiteral("this system offers no sandbox: Ghostscript runs with -dSAFER only");
// %1 names the script itself.
inline const QString kScriptUnconfined =
    QStringLiteral("%1 is a script: it runs with -dSAFER only, unconfined");

} // namespace ThumbnailTexts
