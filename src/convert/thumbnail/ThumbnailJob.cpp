/*
 * Draws the first page of a PostScript or figure file into a PNG through one confined Ghostscript
 * run. start() only queues run(), which opens the input once, checks its first bytes, writes the
 * setup into a fresh workspace and links the open descriptor there before it starts
 * GhostscriptRun. onGhostscriptFinished sorts the result, and place() checks the PNG and writes it
 * to the output. Every path ends through end(), which emits finished() once, after the workspace
 * is released.
 */
#include "convert/thumbnail/ThumbnailJob.h"

#include "convert/thumbnail/ThumbnailDrawing.h"

#include "convert/input/EpsBoundingBox.h"
#include "convert/job/GhostscriptRun.h"
#include "convert/thumbnail/ThumbnailTexts.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FolderItem.h"
#include "platform/files/JobWorkspace.h"
#include "platform/sandbox/GhostscriptSandbox.h"
#include "platform/sandbox/SandboxRules.h"
#include "platform/text/SystemErrorText.h"

#include <QFutureWatcher>
#include <QMetaObject>

#include <exception>

#include <fcntl.h>
#include <unistd.h>

using namespace ThumbnailTexts;

namespace {

const QString kSetupName = QStringLiteral("thumbnail-setup.ps");
const QString kPictureName = QStringLiteral("thumbnail.png");
const QString kInputName = QStringLiteral("document.ps");

// Ghostscript's own output is only read for its first error line.
constexpr qint64 kTranscriptLimit = 64 * 1024;
// A PNG of the largest size, uncompressed, is 48 MiB.
constexpr quint64 kFileSizeLimit = 64ULL * 1024 * 1024;
constexpr quint64 kWorkspaceLimit = 128ULL * 1024 * 1024;
constexpr qint64 kHeadBytes = 4096;

// The bytes at the start of the open file, up to size.
QByteArray readHead(int descriptor, qint64 size)
{
    // pread reads at explicit offsets, so the descriptor's position is left alone. End of file or
    // an error other than EINTR stops the loop: a 100-byte file asked for 4096 gives 100 bytes.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < size) {
        const ssize_t done = ::pread(descriptor, bytes.data() + got, size_t(size - got), got);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        got += done;
    }
    bytes.truncate(got);
    return bytes;
}

// What follows what a printer job puts in front of its PostScript: ^D, the
// universal exit of PJL and PJL's own lines.
QByteArray withoutJobHeader(QByteArray head)
{
    // Strips every leading ^D, then the 9-byte exit sequence once, then each whole @PJL line; a
    // @PJL line with no newline in the head empties the result.
    while (head.startsWith('\x04'))
        head.remove(0, 1);
    if (head.startsWith("\x1B%-12345X"))
        head.remove(0, 9);
    while (head.startsWith("@PJL")) {
        const qsizetype end = head.indexOf('\n');
        head = end < 0 ? QByteArray() : head.mid(end + 1);
    }
    return head;
}

bool IsBinaryFigure(const QByteArray &head)
{
    return head.startsWith("\xC5\xD0\xD3\xC6");
}

bool IsPostScript(const QByteArray &head)
{
    return IsBinaryFigure(head) || withoutJobHeader(head).startsWith("%!");
}

// A figure by its name or by its first line ("%!PS-Adobe-3.0 EPSF-3.0").
bool IsFigure(const QString &path, const QByteArray &head)
{
    if (IsBinaryFigure(head) || IsEpsFigure(path))
        return true;
    const QByteArray text = withoutJobHeader(head);
    const qsizetype end = text.indexOf('\n');
    // Only the first line after the job header is searched, so an "EPSF" on a later line does not
    // make a figure.
    return text.left(end < 0 ? text.size() : end).contains("EPSF");
}

// The first line of Ghostscript's output that names an error.
QString FirstErrorLine(const QByteArray &output)
{
    for (const QByteArray &line : output.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Lines are trimmed first, so an indented "Error:" still counts; simplified() folds inner
        // runs of whitespace.
        if (trimmed.startsWith("Error:") || trimmed.contains("Unrecoverable error"))
            return QString::fromUtf8(trimmed.simplified());
    }
    // With no such line, the first line of the whole output is used; empty output gives an empty
    // string, and the caller then falls back on errorText.
    const QByteArray trimmed = output.trimmed();
    const qsizetype end = trimmed.indexOf('\n');
    return QString::fromUtf8(trimmed.left(end < 0 ? trimmed.size() : end).simplified());
}

} // namespace

ThumbnailJob::ThumbnailJob(QString ghostscriptPath, ThumbnailRequest request, QObject *parent)
    : QObject(parent), m_ghostscriptPath(std::move(ghostscriptPath)), m_request(std::move(request))
{
}

ThumbnailJob::~ThumbnailJob() = default;

void ThumbnailJob::start()
{
    // Whatever happens, finished() comes after start() has returned.
    QMetaObject::invokeMethod(this, &ThumbnailJob::run, Qt::QueuedConnection);
}

void ThumbnailJob::cancel()
{
    // This also works before run() has executed: run() checks the flag first and fails as
    // cancelled. A started run that has not ended is cancelled, and it reports back through
    // onGhostscriptFinished.
    m_cancelled = true;
    if (m_run != nullptr && !m_ended)
        m_run->cancel();
}

void ThumbnailJob::run()
{
    if (m_cancelled)
        return fail(kCancelled);
    if (m_ghostscriptPath.isEmpty())
        return fail(kNoGhostscript);
    // Opened once, and checked as opened: what Ghostscript reads is this file.
    OpenFailure failure;
    m_input = std::make_shared<FileDescriptor>(OpenRegularFile(m_request.input, &failure));
    if (!m_input->isValid()) {
        return fail(failure.kind == OpenFailure::Kind::Folder           ? kIsFolder
                    : failure.kind == OpenFailure::Kind::NotRegularFile ? kIsNoRegularFile
                                                                        : kCannotOpen.arg(SystemErrorText(failure.error)));
    }
    const QByteArray head = readHead(m_input->get(), kHeadBytes);
    // This also covers a failed first read, since readHead then returns nothing.
    if (head.isEmpty())
        return fail(kEmpty);
    if (!IsPostScript(head))
        return fail(kNotPostScript);
    const std::optional<EpsBox> figure =
        IsFigure(m_request.input, head) ? ReadEpsBoundingBox(m_input->get()) : std::nullopt;

    try {
        // From here on m_workspace is set, so every later failure waits in end() for its removal.
        m_workspace = std::make_shared<JobWorkspace>();
    } catch (const std::exception &error) {
        return fail(kNoWorkspace.arg(QString::fromLocal8Bit(error.what())));
    }
    const QString unwritten =
        m_workspace->writeFile(kSetupName, ThumbnailSetup(m_request.size, figure));
    if (!unwritten.isEmpty())
        return fail(kNoWorkspace.arg(unwritten));
    if (!m_workspace->makeLink(QStringLiteral("/dev/fd/%1").arg(m_input->get()), kInputName))
        return fail(kNoWorkspace.arg(SystemErrorText(errno)));

    // Said before the run, so that nothing runs less confined unannounced.
    if (!SandboxRules::isConfinable(m_ghostscriptPath)) {
        emit confinementWarning(kScriptUnconfined.arg(m_ghostscriptPath));
    } else {
        switch (GhostscriptSandbox::support()) {
        case SandboxSupport::LinuxWithoutLandlock:
            emit confinementWarning(kWithoutLandlock);
            break;
        case SandboxSupport::None:
            emit confinementWarning(kUnconfined);
            break;
        case SandboxSupport::Landlock:
        case SandboxSupport::SandboxExec:
            break;
        }
    }

    RunInput run;
    run.workspace = m_workspace;
    run.input = m_input;
    run.inputName = kInputName;
    run.arguments = ThumbnailArguments(kSetupName, kInputName, kPictureName);
    run.outputName = kPictureName;
    GhostscriptRun::Limits limits;
    limits.timeoutMs = m_request.timeoutMs;
    limits.transcriptBytes = kTranscriptLimit;
    limits.fileSizeBytes = kFileSizeLimit;
    limits.workspaceBytes = kWorkspaceLimit;
    limits.memoryBytes = kMemoryLimit;
    m_run = new GhostscriptRun(m_ghostscriptPath, this);
    connect(m_run, &GhostscriptRun::finished, this, &ThumbnailJob::onGhostscriptFinished);
    QString error;
    if (!m_run->start(run, limits, &error))
        return fail(error);
}

void ThumbnailJob::onGhostscriptFinished(const ProcessResult &result, bool workspaceTooLarge)
{
    m_result = result;
    // The order sets which reason wins: a cancel is reported even if the run also timed out or
    // crashed. The timeout is shown in seconds, so 30000 ms shows as 30.
    if (m_cancelled || result.cancelled)
        return fail(kCancelled);
    if (workspaceTooLarge)
        return fail(kTooLarge);
    if (result.timedOut)
        return fail(kTimedOut.arg(m_request.timeoutMs / 1000.0));
    if (result.crashed)
        return fail(kCrashed.arg(result.exitCode));
    if (!result.succeeded()) {
        const QString line = FirstErrorLine(result.output);
        return fail(kFailed.arg(line.isEmpty() ? result.errorText : line));
    }
    place();
}

void ThumbnailJob::place()
{
    // O_NOFOLLOW refuses a link in place of the picture. ENOENT means Ghostscript wrote no file
    // and is told as no page; any other failure is told as no picture.
    const FileDescriptor picture(m_workspace->openFile(kPictureName, O_RDONLY | O_NOFOLLOW));
    if (!picture.isValid())
        return fail(errno == ENOENT ? kNoPage : kNoPicture);
    const qint64 size = FileSize(picture.get());
    // The size is bounded before a buffer of that size is allocated, and an empty picture is
    // refused.
    if (size <= 0 || quint64(size) > kFileSizeLimit)
        return fail(kNoPicture);
    const QByteArray bytes = readHead(picture.get(), size);
    // A short read, or bytes without the PNG signature, the IHDR chunk and nonzero dimensions, is
    // refused.
    if (bytes.size() != size || !PngSize(bytes))
        return fail(kNoPicture);
    try {
        AtomicFile output{FolderItem(m_request.output)};
        output.open();
        output.write(bytes);
        output.commit();
    } catch (const std::exception &error) {
        return fail(kCannotWrite.arg(QString::fromLocal8Bit(error.what())));
    }
    m_succeeded = true;
    end();
}

void ThumbnailJob::fail(const QString &reason)
{
    m_error = reason;
    end();
}

void ThumbnailJob::end()
{
    // A second call does nothing, so finished() comes at most once.
    if (m_ended)
        return;
    m_ended = true;
    m_input.reset();
    // Without a workspace, run() failed before it made one; finished() is still emitted after
    // start() returned, because run() was queued.
    if (!m_workspace) {
        emit finished();
        return;
    }
    // Nothing is left in the temporary folder once finished() is told.
    auto *removal = new QFutureWatcher<void>(this);
    // Parented to the job, the watcher passes on its finished signal once the workspace's removal
    // has completed.
    connect(removal, &QFutureWatcher<void>::finished, this, &ThumbnailJob::finished);
    removal->setFuture(ReleaseWorkspace(std::move(m_workspace)));
}
