/*
 * Keeps the window's watched folders in the program settings and runs one WatchedFolder for each
 * of them. start() reads saved() and starts each entry through startWatching(), and rewrites the
 * settings when some could not start. watch() and stopWatching() save after each change to
 * m_watched, while stop() retires every folder without saving, so the list survives for the next
 * start. Folders that cannot be watched are queued in m_untold and shown one dialog at a time
 * through tellNext(). Each finished file is counted, and the latest kKeptResults results are kept.
 */
#include "ui/FolderWatching.h"

#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/MessageDialog.h"
#include "platform/desktop/ProgramSettings.h"
#include "ui/WatchingTexts.h"
#include "ui/WindowTexts.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace
{

// saved() reads the folders by these names and save() writes them by these names, so renaming one
// leaves folders kept earlier unread.
const QString kArray = QStringLiteral("WatchedFolders");
const QString kFolderKey = QStringLiteral("folder");
const QString kKindKey = QStringLiteral("pdfKind");

// Resolves against the current directory and then cleans the path; e.g. "a/../b/" from /home/u
// gives /home/u/b, so two spellings of one folder compare equal in startWatching().
QString absolute(const QString &folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

FolderWatching::FolderWatching(MessagePresenter &dialogs, FolderChooser &chooser, QObject *parent)
    : QObject(parent), m_dialogs(dialogs), m_chooser(chooser)
{
}

// The folders go with this object, and with them what runs: the inputs under
// way stay in In.
FolderWatching::~FolderWatching() = default;

// Entries with an empty folder are skipped, and a kind key that PdfKindFromKey() does not know
// falls back to Standard.
QList<WatchedFolderEntry> FolderWatching::saved()
{
    QList<WatchedFolderEntry> entries;
    const auto settings = ProgramSettings();
    const int count = settings->beginReadArray(kArray);
    for (int index = 0; index < count; ++index) {
        settings->setArrayIndex(index);
        const QString folder = settings->value(kFolderKey).toString();
        if (folder.isEmpty())
            continue;
        entries.append(
            {absolute(folder),
             PdfKindFromKey(settings->value(kKindKey).toString()).value_or(PdfKind::Standard)});
    }
    settings->endArray();
    return entries;
}

void FolderWatching::save() const
{
    const auto settings = ProgramSettings();
    // Removing the whole array first leaves no elements of a longer earlier list behind.
    settings->remove(kArray);
    settings->beginWriteArray(kArray, int(m_watched.size()));
    for (int index = 0; index < m_watched.size(); ++index) {
        settings->setArrayIndex(index);
        settings->setValue(kFolderKey, m_watched.at(index).entry.folder);
        settings->setValue(kKindKey, PdfKindKey(m_watched.at(index).entry.kind));
    }
    settings->endArray();
}

void FolderWatching::start(const QString &ghostscriptPath)
{
    // Runs at most once: a second call, an empty path, or any call after stop() does nothing,
    // because m_stopped never turns false again.
    if (!m_ghostscriptPath.isEmpty() || ghostscriptPath.isEmpty() || m_stopped)
        return;
    m_ghostscriptPath = ghostscriptPath;
    const QList<WatchedFolderEntry> kept = saved();
    for (const WatchedFolderEntry &entry : kept) {
        QString reason;
        if (!startWatching(entry, &reason))
            tellCannotWatch(reason);
    }
    // One that could not be watched is kept no longer.
    if (folders() != kept)
        save();
    // Emitted even when every folder failed, so the window learns that isStarted() has turned
    // true.
    emit changed();
}

bool FolderWatching::startWatching(const WatchedFolderEntry &entry, QString *reason)
{
    // An already watched folder counts as success and keeps its first kind; e.g. watching it as
    // Archive after Standard leaves it Standard.
    for (const Watched &watched : std::as_const(m_watched)) {
        if (watched.entry.folder == entry.folder)
            return true;
    }
    // Nobody is there to answer a question: the options' own policy reports
    // missing fonts.
    WatchOptions options;
    options.pdfKind = entry.kind;
    auto *folder = new WatchedFolder(m_ghostscriptPath, entry.folder, options, this);
    // On failure the folder is handed to retire() rather than deleted here, and it is never added
    // to m_watched.
    if (!folder->start(reason)) {
        retire(folder);
        return false;
    }
    // The folder name is captured by value, so each result names its folder without looking it up
    // again.
    connect(folder, &WatchedFolder::fileDone, this,
            [this, name = entry.folder](const WatchedFile &file) { onFileDone(name, file); });
    connect(folder, &WatchedFolder::reachabilityChanged, this, &FolderWatching::changed);
    m_watched.append({entry, folder});
    return true;
}

void FolderWatching::chooseFolder(PdfKind kind)
{
    // Only one question at a time: no chooser while another chooser or a message waits, and none
    // before start() or after stop().
    if (!isStarted() || isAsking())
        return;
    m_choosing = true;
    emit changed();
    // The dialog starts in the parent of the last chosen folder, e.g. /data for /data/in, or in
    // the home folder when none is watched.
    const QString from = m_watched.isEmpty()
                             ? QDir::homePath()
                             : QFileInfo(m_watched.constLast().entry.folder).absolutePath();
    // The dialog belongs to the window and goes with it, and with it its answer.
    m_chooser.chooseFolderDialog(
        WatchingTexts::kChooseFolderTitle, from,
        [self = QPointer<FolderWatching>(this), kind](const QString &folder) {
            if (self)
                self->folderChosen(folder, kind);
        });
}

void FolderWatching::folderChosen(const QString &folder, PdfKind kind)
{
    // An empty answer watches nothing; only m_choosing is reset.
    m_choosing = false;
    if (!folder.isEmpty())
        watch(folder, kind);
    emit changed();
}

bool FolderWatching::watch(const QString &folder, PdfKind kind)
{
    if (!isStarted())
        return false;
    QString reason;
    if (!startWatching({absolute(folder), kind}, &reason)) {
        tellCannotWatch(reason);
        return false;
    }
    save();
    emit changed();
    return true;
}

void FolderWatching::stopWatching(const QString &folder)
{
    // Compares the stored absolute path exactly; an unknown folder changes nothing and emits
    // nothing.
    for (qsizetype index = 0; index < m_watched.size(); ++index) {
        if (m_watched.at(index).entry.folder != folder)
            continue;
        retire(m_watched.takeAt(index).folder);
        save();
        emit changed();
        return;
    }
}

void FolderWatching::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // m_watched is emptied before the folders are retired and the settings are left untouched, so
    // saved() still returns them on the next start.
    const QList<Watched> watched = std::exchange(m_watched, {});
    for (const Watched &entry : watched)
        retire(entry.folder);
    emit changed();
}

void FolderWatching::retire(WatchedFolder *folder)
{
    // A null pointer comes from a Watched whose QPointer has already been cleared.
    if (folder == nullptr)
        return;
    // It goes once what ran has ended (a cancelled conversion leaves its
    // input in In), or with its parent.
    connect(folder, &WatchedFolder::stopped, folder, &QObject::deleteLater);
    // The connection is made before stop(), so a stopped signal emitted inside stop() still
    // reaches deleteLater.
    folder->stop();
}

QList<WatchedFolderEntry> FolderWatching::folders() const
{
    QList<WatchedFolderEntry> entries;
    for (const Watched &watched : m_watched)
        entries.append(watched.entry);
    return entries;
}

QStringList FolderWatching::unreachable() const
{
    QStringList folders;
    for (const Watched &watched : m_watched) {
        // A folder whose object is already gone is not listed.
        if (watched.folder && !watched.folder->isReachable())
            folders.append(watched.entry.folder);
    }
    return folders;
}

void FolderWatching::onFileDone(const QString &folder, const WatchedFile &file)
{
    // The counts grow without limit, while the kept list does not.
    ++(file.converted ? m_converted : m_failed);
    m_results.append({folder, file});
    // Once the list holds kKeptResults + 1 entries, the oldest is dropped; e.g. the 1001st result
    // removes the first.
    if (m_results.size() > kKeptResults)
        m_results.removeFirst();
    emit fileDone(m_results.constLast());
}

void FolderWatching::tellCannotWatch(const QString &reason)
{
    // Starts showing messages only when none is on screen; otherwise the answer to the current one
    // calls tellNext().
    m_untold.append(reason);
    if (!m_telling)
        tellNext();
}

void FolderWatching::tellNext()
{
    // An empty queue ends the telling, and changed tells the window that isAsking() may now be
    // false.
    if (m_untold.isEmpty()) {
        m_telling = false;
        emit changed();
        return;
    }
    // changed is emitted only when telling turns on, not once for every message.
    if (!std::exchange(m_telling, true))
        emit changed();
    MessageDialog dialog;
    dialog.iconType = MessageDialog::Icon::Caution;
    dialog.message = WatchingTexts::kCannotWatch;
    dialog.explanation = m_untold.takeFirst();
    dialog.actionButton.caption = WindowTexts::kOk;
    const QPointer<FolderWatching> self(this);
    // When open() throws, this message is dropped and the next is tried through the event loop
    // rather than by a direct call.
    try {
        m_dialogs.open(dialog, [self](MessageDialog::Button) {
            if (self)
                self->tellNext();
        });
    } catch (...) {
        // Nothing more can be said; the next one may still be.
        QMetaObject::invokeMethod(this, &FolderWatching::tellNext, Qt::QueuedConnection);
    }
}
