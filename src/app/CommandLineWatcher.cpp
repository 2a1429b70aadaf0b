/*
 * Runs --watch mode. It builds one WatchedFolder for each folder named on the command line, with
 * the PDF kind, font policy, job count and timings taken from the command line. Each finished
 * file's line and each change in a folder's reachability go to standard output. The event loop
 * then runs until every started folder reports stopped after a first signal, ending with 0, or
 * ends at once with 128 plus the signal's number on a second signal. If any folder fails to start,
 * the run ends with status 1 before the loop, and the folders started so far are destroyed along
 * with the vector.
 */
#include "app/CommandLineWatcher.h"

#include "app/CommandLine.h"
#include "app/CommandLineTexts.h"
#include "convert/watch/WatchedFolder.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>

#include <cstdio>
#include <memory>

using namespace CommandLineTexts;

namespace
{

// Flushing after every line makes it visible at once to a program reading a pipe or a log, where
// stdio would otherwise hold it in a buffer.
void printLine(FILE *stream, const QString &line)
{
    const QByteArray bytes = ForTerminal(line + QLatin1Char('\n'));
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// A file's line; with several folders each name stands under its folder.
QString lineFor(const WatchedFile &file, const QString &folder, bool several)
{
    // QDir::cleanPath has already removed a trailing slash, so a folder given as "w/" produces the
    // prefix "w/" and not "w//".
    const QString prefix = several ? folder + QLatin1Char('/') : QString();
    if (file.converted) {
        QString line =
            kConvertedLine.arg(OnOneLine(prefix + file.input), OnOneLine(prefix + file.output));
        // Each note adds a line of its own under the ok line, so the returned text can span
        // several lines, one per note.
        for (const QString &note : file.notes)
            line += QLatin1Char('\n') + kNoteLine.arg(OnOneLine(prefix + file.input), OnOneLine(note));
        return line;
    }
    return kFailedLine.arg(OnOneLine(prefix + file.input), OnOneLine(file.reason));
}

} // namespace

int RunWatchFolders(const CommandLine &command, const QString &ghostscriptPath)
{
    WatchOptions options;
    options.pdfKind = command.pdfKind;
    options.missingFonts = command.substituteFonts ? MissingFontPolicy::Substitute
                                                   : MissingFontPolicy::Report;
    options.parallelJobs = command.jobs;
    options.settleMs = command.settleMs;
    options.pollMs = command.pollMs;
    // With a single folder, names are shown without a folder prefix, as in the help's "In/NAME".
    const bool several = command.watchFolders.size() > 1;
    std::vector<std::unique_ptr<WatchedFolder>> folders;
    for (const QString &name : command.watchFolders) {
        auto folder = std::make_unique<WatchedFolder>(ghostscriptPath, name, options);
        // name is captured by value because the lambda outlives this loop pass; it is cleaned each
        // time a line is printed.
        QObject::connect(folder.get(), &WatchedFolder::fileDone, [name, several](const WatchedFile &file) {
            printLine(stdout, lineFor(file, QDir::cleanPath(name), several));
        });
        QObject::connect(folder.get(), &WatchedFolder::reachabilityChanged, [name](bool reachable) {
            const QString folderName = OnOneLine(QDir::cleanPath(name));
            printLine(stdout,
                      reachable ? kWatchedAgain.arg(folderName) : kNotReachable.arg(folderName));
        });
        QString error;
        // A folder that cannot be watched (its parent missing, a share not
        // mounted, another user's In) is no wrong command line: the reason,
        // and status 1.
        if (!folder->start(&error)) {
            // Returning here skips the event loop; the folders already started are destroyed with
            // the vector.
            printLine(stderr, kUsageErrorHead + OnOneLine(kCannotWatch.arg(error)));
            return 1;
        }
        // Only folders that started are kept, so the count in oneStopped is the number that will
        // report stopped.
        folders.push_back(std::move(folder));
    }
    // The first signal stops taking files and cancels what runs, whose
    // inputs stay in In; the program ends once every folder has stopped. A
    // second one does not wait.
    int stopping = 0;
    // count is fixed when the lambda is made; with three folders, the third stopped signal ends
    // the loop with status 0.
    const auto oneStopped = [&stopping, count = int(folders.size())] {
        if (++stopping == count)
            QCoreApplication::exit(0);
    };
    for (const auto &folder : folders)
        QObject::connect(folder.get(), &WatchedFolder::stopped, oneStopped);
    TerminationSignals termination;
    bool received = false;
    QObject::connect(&termination, &TerminationSignals::received,
                     [&folders, &received](int signalNumber) {
                         // Second signal: child processes are stopped without waiting for the
                         // folders, and the exit status is 128 plus the signal, so SIGINT (2)
                         // gives 130.
                         if (received) {
                             StopAllChildProcesses();
                             QCoreApplication::exit(128 + signalNumber);
                             return;
                         }
                         // First signal: each folder is asked to stop, and the status-0 exit comes
                         // later, from oneStopped.
                         received = true;
                         for (const auto &folder : folders)
                             folder->stop();
                     });
    return QCoreApplication::exec();
}
