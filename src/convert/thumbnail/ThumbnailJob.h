#pragma once

#include "platform/process/ProcessResult.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class FileDescriptor;
class GhostscriptRun;
class JobWorkspace;

// What a file manager asks for: a picture of the input's first page whose
// longest side is size pixels, written to output as PNG.
struct ThumbnailRequest {
    QString input;
    QString output;
    int size = 256;
    int timeoutMs = 10'000;
};

// Draws one thumbnail: the input opened once and checked to be PostScript,
// Ghostscript confined as a conversion's (the input, the fonts and a
// workspace of its own, nothing else), bounded in time and memory, and the
// picture placed at the output whole or not at all. finished() follows
// start() once, after the workspace has gone.
class ThumbnailJob : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLargestSize = 4096;
    // Most of what a page at the largest size needs is Ghostscript itself;
    // a document that asks for more is stopped.
    static constexpr quint64 kMemoryLimit = 1024ULL * 1024 * 1024;

    ThumbnailJob(QString ghostscriptPath, ThumbnailRequest request, QObject *parent = nullptr);
    ~ThumbnailJob() override;

    void start();
    // Stops Ghostscript: no picture, and finished() once its workspace is gone.
    void cancel();

    bool succeeded() const { return m_succeeded; }
    // One line: why there is no picture.
    QString error() const { return m_error; }
    // Ghostscript's output of the run, for a failure's details.
    const ProcessResult &result() const { return m_result; }

signals:
    // Said before Ghostscript starts with less confinement than a
    // conversion's elsewhere would have: what is missing, one line.
    void confinementWarning(const QString &line);
    void finished();

private:
    void run();
    void onGhostscriptFinished(const ProcessResult &result, bool workspaceTooLarge);
    void place();
    void fail(const QString &reason);
    void end();

    QString m_ghostscriptPath;
    ThumbnailRequest m_request;
    std::shared_ptr<JobWorkspace> m_workspace;
    std::shared_ptr<FileDescriptor> m_input;
    GhostscriptRun *m_run = nullptr;
    ProcessResult m_result;
    bool m_succeeded = false;
    bool m_ended = false;
    bool m_cancelled = false;
    QString m_error;
};
