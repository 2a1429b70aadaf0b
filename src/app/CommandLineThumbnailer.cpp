#include "app/CommandLineThumbnailer.h"

#include "app/CommandLineTexts.h"
#include "convert/thumbnail/ThumbnailJob.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/process/TerminationSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace CommandLineTexts;

namespace
{

void printLine(const QString &input, const QString &text)
{
    const QByteArray bytes =
        ForTerminal(OnOneLine(kNoThumbnailLine.arg(input, text)) + QLatin1Char('\n'));
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

int RunThumbnail(const CommandLine &command, const QString &ghostscriptPath)
{
    ThumbnailRequest request;
    request.input = command.files.at(0);
    request.output = command.files.at(1);
    request.size = command.thumbnailSize;
    request.timeoutMs = command.timeoutMs;
    // Inside a file manager's sandbox /tmp is the folder the picture goes
    // to, private to this run, and a TMPDIR of the session outside may not
    // be there at all: then /tmp, as for any program that finds none. The
    // folder is left as it was found.
    const QByteArray temporary = qgetenv("TMPDIR");
    if (!temporary.isEmpty() && !QFileInfo(QFile::decodeName(temporary)).isDir())
        qunsetenv("TMPDIR");
    const MadeTemporaryFolderRemoval removal;
    ThumbnailJob job(ghostscriptPath, request);

    // A file manager reads standard error into its log: what runs with less
    // confinement than it would elsewhere says so there, before it runs.
    QObject::connect(&job, &ThumbnailJob::confinementWarning, &job,
                     [&request](const QString &line) { printLine(request.input, line); });
    int signalled = 0;
    QObject::connect(&job, &ThumbnailJob::finished, &job, [&job, &request, &signalled] {
        if (!job.succeeded() && signalled == 0)
            printLine(request.input, job.error());
        QCoreApplication::exit(signalled != 0 ? 128 + signalled : job.succeeded() ? 0 : 1);
    });
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &job,
                     [&job, &signalled](int signalNumber) {
                         if (signalled == 0) {
                             signalled = signalNumber;
                             job.cancel();
                         }
                     });
    job.start();
    return QCoreApplication::exec();
}
