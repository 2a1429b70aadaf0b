/*
 * Queues the lists of files the window is given and runs them one at a time, each either as a
 * single ConversionJob shown by a ConversionProgress or as a BatchRun. deliver appends a list to
 * m_waiting, or hands it to a batch that is still converting when nothing else waits. startNext
 * takes the first waiting list only while nothing is active and the queue is not held.
 * scheduleNext posts startNext through the event loop, and m_scheduled keeps it from being posted
 * twice. A refusal dialog counts as activity until the callback made by holdForRefusal is called.
 * A finished job or batch reaches ended through a queued connection, which announces the change
 * and schedules the next list.
 */
#include "ui/WindowConversions.h"

#include "convert/job/ConversionJob.h"
#include "convert/queue/ConversionInputs.h"
#include "convert/queue/DropIntake.h"
#include "platform/files/FolderItem.h"
#include "platform/text/SystemErrorText.h"
#include "ui/BatchRun.h"
#include "ui/ConversionProgress.h"

#include <exception>

WindowConversions::WindowConversions(QWidget *window, MessagePresenter &dialogs,
                                     QStringList ghostscriptCandidates,
                                     InstallationHelp installation, QObject *parent)
    : QObject(parent), m_window(window), m_dialogs(dialogs),
      m_ghostscriptCandidates(std::move(ghostscriptCandidates)),
      m_installation(std::move(installation))
{
    // Every change in the number of open dialogs is passed on as activityChanged, so whoever shows
    // the window's state checks it again.
    connect(&m_dialogs, &OpenDialogCount::openDialogsChanged, this,
            &WindowConversions::activityChanged);
}

void WindowConversions::deliver(const QStringList &paths)
{
    // Keeps empty lists out of m_waiting, so every list taken later has a first path for
    // startSingle to read.
    if (paths.isEmpty())
        return;
    // Files for a batch that still converts join it, unless others wait
    // already: files run in the order they came.
    if (batchRunning() && m_waiting.isEmpty() && m_batch->add(paths))
        return;
    // When something is active, the queue is held or a start is already posted, the list only
    // waits, and any open progress or batch view is told the new count of waiting files.
    m_waiting.append(paths);
    if (!isActive() && !m_held && !m_scheduled)
        startNext();
    else
        tellWaiting();
}

bool WindowConversions::drop(const QStringList &paths)
{
    if (m_conversion) {
        // A drop waits for no question or verdict that is still open; one
        // that comes while the answered job lets go of its workspace is
        // taken, and starts once that job has ended.
        const ConversionJob::State state = m_conversion->state();
        // The job's isEnding() lets a drop through while a job in Asking or Reporting lets go of
        // its workspace; a question or verdict still on screen refuses it.
        if ((state == ConversionJob::State::Asking || state == ConversionJob::State::Reporting) &&
            !m_conversion->isEnding())
            return false;
    }
    // While a refusal dialog is open the drop is refused outright, not queued.
    if (m_refusalShowing)
        return false;
    deliver(paths);
    return true;
}

void WindowConversions::setHeld(bool held)
{
    // Holding does not withdraw a start that is already posted; startNext checks m_held again when
    // that start runs.
    m_held = held;
    if (!held)
        scheduleNext();
}

ConversionJob *WindowConversions::runningConversion() const
{
    // A job in state Done no longer counts as running, even though m_conversion still points at
    // it.
    if (m_conversion && m_conversion->state() != ConversionJob::State::Done)
        return m_conversion;
    return nullptr;
}

bool WindowConversions::batchRunning() const
{
    return m_batch && m_batch->state() != BatchRun::State::Done;
}

bool WindowConversions::isActive() const
{
    return runningConversion() != nullptr || batchRunning() || m_refusalShowing;
}

void WindowConversions::scheduleNext()
{
    // With no waiting list there is nothing to post. Two deliveries before the event loop runs
    // post a single start.
    if (m_scheduled || m_waiting.isEmpty())
        return;
    m_scheduled = true;
    // From the event loop, once whatever ended has gone, as a drop is.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scheduled = false;
            startNext();
        },
        Qt::QueuedConnection);
}

void WindowConversions::startNext()
{
    // Each of these checks is needed here as well, because a posted start can run after the state
    // has changed.
    if (isActive() || m_held || m_waiting.isEmpty())
        return;
    // Lists are started in the order they arrived.
    const QStringList paths = m_waiting.takeFirst();
    try {
        if (IsBatch(paths))
            startBatch(paths);
        else
            startSingle(paths);
    } catch (const std::exception &error) {
        // An exception can leave the refusal flag set with no dialog left to answer it. Clearing
        // the flag keeps the queue from stalling behind it.
        m_refusalShowing = false;
        emit failed(FailureText(error));
    } catch (...) {
        m_refusalShowing = false;
        emit failed(QString());
    }
    tellWaiting();
    emit activityChanged();
    // When the start left nothing active, for example a list refused without a dialog, the next
    // list is scheduled.
    if (!isActive())
        scheduleNext();
}

int WindowConversions::waitingFiles() const
{
    // A batch list counts its selected inputs and any other list counts as one file. For example,
    // a batch with 3 PostScript inputs followed by a single file gives 4.
    qsizetype files = 0;
    for (const QStringList &paths : m_waiting)
        files += IsBatch(paths) ? SelectBatchInputs(paths).inputs.size() : 1;
    return int(files);
}

void WindowConversions::tellWaiting()
{
    if (!m_progress && !m_batch)
        return;
    const int files = waitingFiles();
    if (m_progress)
        m_progress->setWaiting(files);
    if (m_batch)
        m_batch->setWaiting(files);
}

std::function<void()> WindowConversions::holdForRefusal()
{
    // A refusal's dialog holds the line until it is answered; the number
    // tells that answer from one of an earlier refusal.
    const int refusal = ++m_refusals;
    m_refusalShowing = true;
    const QPointer<WindowConversions> self(this);
    return [self, refusal] {
        // The QPointer skips a callback that runs after this object is destroyed. The number check
        // skips one from a superseded refusal, and the flag check skips one whose hold is already
        // released.
        if (!self || self->m_refusals != refusal || !self->m_refusalShowing)
            return;
        self->m_refusalShowing = false;
        emit self->activityChanged();
        self->scheduleNext();
    };
}

void WindowConversions::startSingle(const QStringList &paths)
{
    // The hold is taken before the intake, so a dialog opened during IntakeDrop keeps isActive()
    // true until it is answered.
    const std::function<void()> answered = holdForRefusal();
    ConversionJob *job = IntakeDrop(paths, m_dialogs, m_ghostscriptCandidates, this,
                                    m_installation, answered, m_kind);
    const bool ignored = paths.first().isEmpty();
    if (job == nullptr) {
        // An empty first path means no dialog was shown, so the hold is released here. Any other
        // refusal keeps it until the answered callback runs.
        if (ignored)
            m_refusalShowing = false;
        return;
    }
    m_refusalShowing = false;
    m_conversion = job;
    // The progress is named after the file's name, taken from the first path.
    m_progress = new ConversionProgress(m_window, job, FolderItem(paths.first()).name());
    connect(m_progress, &ConversionProgress::filesDropped, this, &WindowConversions::drop);
    // This direct connection runs while the job still exists; the queued one below runs ended
    // afterwards.
    connect(job, &ConversionJob::finished, this, &WindowConversions::conversionFinished);
    // Once the job has gone, which it does right after telling.
    connect(job, &ConversionJob::finished, this, &WindowConversions::ended, Qt::QueuedConnection);
}

void WindowConversions::startBatch(const QStringList &paths)
{
    const std::function<void()> answered = holdForRefusal();
    // Nothing to convert: refused as a single file would be, not a "0 von 0".
    if (SelectBatchInputs(paths).inputs.isEmpty()) {
        RefuseNotPostScript(m_dialogs, answered);
        return;
    }
    const QString ghostscript =
        GhostscriptForDrop(m_dialogs, m_ghostscriptCandidates, m_installation, answered);
    // An empty path means no Ghostscript was found. The hold stays in place until the callback
    // handed to GhostscriptForDrop is called.
    if (ghostscript.isEmpty())
        return;
    m_refusalShowing = false;
    auto *batch = new BatchRun(m_window, m_dialogs, ghostscript, this, m_kind);
    m_batch = batch;
    // Files dropped on the batch window go through deliver, which adds them to this batch while
    // nothing else waits.
    connect(batch, &BatchRun::filesDropped, this, &WindowConversions::deliver);
    connect(batch, &BatchRun::finished, this, &WindowConversions::batchFinished);
    connect(batch, &BatchRun::finished, this, &WindowConversions::ended, Qt::QueuedConnection);
    // The batch starts only after every connection is made, so a finished signal sent during start
    // is not lost.
    batch->start(paths);
}

void WindowConversions::ended()
{
    emit activityChanged();
    scheduleNext();
}
