#include "platform/watch/FolderWatcher.h"

#include "platform/files/FileNameEncoding.h"
#include "platform/files/FolderTree.h"
#include "platform/text/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <sys/vfs.h>
#else
#include <sys/mount.h>
#include <sys/param.h>
#endif

namespace {

QString systemError(int error)
{
    return SystemErrorText(error);
}

#ifdef Q_OS_LINUX
// Whether a writer still holds the regular file name of folder open: a read
// lease is granted only when nobody has it open for writing. Nothing when
// the system cannot tell (a file of another user, or a file system without
// leases).
std::optional<bool> openForWritingByLease(int folder, const QByteArray &name)
{
    const int file =
        ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<bool> writing;
    if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode)) {
        if (::fcntl(file, F_SETLEASE, F_RDLCK) == 0) {
            writing = false;
            ::fcntl(file, F_SETLEASE, F_UNLCK);
        } else if (errno == EAGAIN) {
            writing = true;
        }
    }
    ::close(file);
    return writing;
}
#endif

// A file's size and times as one value: what changes while it is written.
QByteArray lookOf(const struct stat &st)
{
#ifdef Q_OS_MACOS
    const timespec &modified = st.st_mtimespec;
    const timespec &changed = st.st_ctimespec;
#else
    const timespec &modified = st.st_mtim;
    const timespec &changed = st.st_ctim;
#endif
    return QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_ino)) +
           ' ' + QByteArray::number(qint64(modified.tv_sec)) + '.' +
           QByteArray::number(qint64(modified.tv_nsec)) + ' ' +
           QByteArray::number(qint64(changed.tv_sec)) + '.' +
           QByteArray::number(qint64(changed.tv_nsec));
}

// A folder on a share that other machines write: the system's notifications
// tell only what this machine did there.
bool isShare(int folder)
{
#ifdef Q_OS_LINUX
    struct statfs fs {};
    if (::fstatfs(folder, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs, bindfs, network file systems in user space)
    case 0x01021997UL: // 9p
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
    case 0x73757245UL: // Coda
    case 0x564CUL:     // NCP
    case 0x0BD00BD0UL: // Lustre
    case 0x47504653UL: // GPFS
        return true;
    default:
        return false;
    }
#else
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && (fs.f_flags & MNT_LOCAL) == 0;
#endif
}

} // namespace

FolderWatcher::FolderWatcher(QObject *parent) : QObject(parent)
{
    connect(&m_poll, &QTimer::timeout, this, &FolderWatcher::scanFolder);
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to a twentieth of the settle time late (or
    // early, and then once more): that would be added to every file's wait.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FolderWatcher::settle);
}

FolderWatcher::~FolderWatcher()
{
#ifdef Q_OS_LINUX
    if (m_inotify >= 0)
        ::close(m_inotify);
#endif
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool FolderWatcher::watch(const QString &folder, QString *error)
{
    const int opened =
        ::open(EncodeFileName(AbsoluteFileName(folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        *error = systemError(errno);
        return false;
    }
    const bool watching = watch(opened, AbsoluteFileName(folder), error);
    ::close(opened);
    return watching;
}

bool FolderWatcher::watch(int folderDescriptor, const QString &path, QString *error)
{
    m_folder = path;
    m_descriptor = ::fcntl(folderDescriptor, F_DUPFD_CLOEXEC, 0);
    if (m_descriptor < 0) {
        *error = systemError(errno);
        return false;
    }
#ifdef Q_OS_LINUX
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // What starts or ends a write, and what brings an entry in or takes it
    // away; a write in progress only moves the settle time on.
    const uint32_t events = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_TO |
                            IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF |
                            IN_ONLYDIR;
    // The folder that was opened, through its descriptor: whatever its path
    // leads to by now is not what is watched.
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(m_descriptor);
    if (m_inotify >= 0)
        m_folderWatch = ::inotify_add_watch(m_inotify, opened.constData(), events);
    if (m_inotify < 0 || m_folderWatch < 0) {
        *error = systemError(errno);
        return false;
    }
    m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
#else
    if (!QFileInfo(m_folder).isDir()) {
        *error = systemError(ENOTDIR);
        return false;
    }
    m_watcher = new QFileSystemWatcher(this);
    if (!m_watcher->addPath(m_folder)) {
        *error = systemError(EACCES);
        return false;
    }
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &FolderWatcher::onFolderChanged);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::onFileChanged);
#endif
    // What arrived while nobody watched.
    scanFolder();
    m_share = isShare(m_descriptor);
    const int interval = m_pollMs > 0 ? m_pollMs : m_share ? kDefaultShareIntervalMs : 0;
    if (interval > 0)
        m_poll.start(interval);
    return true;
}

void FolderWatcher::alsoWatchGoing(int parentDescriptor, const QStringList &siblings)
{
#ifdef Q_OS_LINUX
    if (m_inotify < 0)
        return;
    m_goingNames = {EncodeFileName(QFileInfo(m_folder).fileName())};
    for (const QString &sibling : siblings)
        m_goingNames.append(EncodeFileName(sibling));
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(parentDescriptor);
    m_parentWatch = ::inotify_add_watch(m_inotify, opened.constData(),
                                        IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF |
                                            IN_MOVE_SELF | IN_ONLYDIR);
#else
    Q_UNUSED(parentDescriptor);
    Q_UNUSED(siblings);
#endif
}

void FolderWatcher::release(const QString &name)
{
    m_pending.remove(name);
#ifndef Q_OS_LINUX
    m_seen.remove(name);
    m_watcher->removePath(QDir(m_folder).filePath(name));
#endif
}

void FolderWatcher::touch(const QString &name, bool created, bool closed)
{
    Pending &entry = m_pending[name];
    if (entry.told)
        return;
    entry.quietUntil = QDeadlineTimer(m_settleMs);
    if (created)
        entry.openForWriting = true;
    if (closed)
        entry.openForWriting = false;
    armTimer();
}

void FolderWatcher::scanFolder()
{
    // The names as the folder holds them: one that is no UTF-8 comes back
    // as the same bytes.
    for (const QByteArray &bytes : FolderEntryNames(m_descriptor)) {
        const QString name = DecodeFileName(bytes);
#ifndef Q_OS_LINUX
        const QFileInfo info(QDir(m_folder).filePath(name));
        m_seen.insert(name, {info.size(), info.lastModified().toMSecsSinceEpoch()});
        if (info.isFile() && !info.isSymLink())
            m_watcher->addPath(info.filePath());
#endif
        if (!m_pending.contains(name))
            touch(name, false, false);
    }
}

void FolderWatcher::settle()
{
    QStringList settled;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const QString name = it.key();
        Pending &entry = it.value();
        struct stat st {};
        if (!entry.told &&
            ::fstatat(m_descriptor, EncodeFileName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) !=
                0) {
            it = m_pending.erase(it); // gone before it settled
            continue;
        }
        if (!entry.told && entry.quietUntil.hasExpired()) {
            if (S_ISREG(st.st_mode) && stillBeingWritten(name, entry, st)) {
                entry.quietUntil = QDeadlineTimer(m_settleMs);
            } else {
                entry.told = true;
                settled << name;
            }
        }
        ++it;
    }
    armTimer();
    for (const QString &name : std::as_const(settled))
        emit entrySettled(name);
}

void FolderWatcher::armTimer()
{
    qint64 next = -1;
    for (const Pending &entry : std::as_const(m_pending)) {
        if (entry.told)
            continue;
        const qint64 remaining = entry.quietUntil.remainingTime();
        next = next < 0 ? remaining : std::min(next, remaining);
    }
    // Nothing waiting: no timer runs, and an idle folder costs nothing.
    if (next < 0)
        m_timer.stop();
    else
        m_timer.start(int(std::max<qint64>(0, next)));
}

bool FolderWatcher::stillBeingWritten(const QString &name, Pending &entry, const struct stat &st)
{
#ifdef Q_OS_LINUX
    // A lease tells of this machine's writers only: on a share, one that is
    // granted says nothing about another machine's.
    const std::optional<bool> writing = openForWritingByLease(m_descriptor, EncodeFileName(name));
    if (writing && (*writing || !m_share))
        return *writing;
    if (entry.openForWriting)
        return true;
#else
    Q_UNUSED(name);
#endif
    // Without a way to ask, a file whose size or times changed since it was
    // last looked at is being written: it has come to rest once they stay
    // the same for the settle time.
    const QByteArray now = lookOf(st);
    const bool changed = entry.look != now;
    entry.look = now;
    return changed;
}

#ifdef Q_OS_LINUX
void FolderWatcher::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                scanFolder();
                continue;
            }
            // The folder itself (or the one watched for going) removed, moved
            // away or unmounted; its watch then ends (IN_IGNORED).
            const bool ownEntryGone =
                event->wd == m_parentWatch && event->len > 0 &&
                (event->mask & (IN_DELETE | IN_MOVED_FROM)) &&
                m_goingNames.contains(QByteArray(event->name));
            if (ownEntryGone || (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT |
                                                (event->wd == m_folderWatch ? IN_IGNORED : 0)))) {
                goAway();
                return;
            }
            if (event->len == 0 || event->wd != m_folderWatch)
                continue;
            const QString name = DecodeFileName(QByteArray(event->name));
            if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                if (!m_pending.value(name).told)
                    m_pending.remove(name);
                continue;
            }
            // A folder, link or FIFO made here is never written: it settles.
            const bool created = (event->mask & IN_CREATE) && !(event->mask & IN_ISDIR);
            touch(name, created, event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO));
        }
    }
}
#endif

void FolderWatcher::goAway()
{
    if (m_gone)
        return;
    m_gone = true;
    m_poll.stop();
    m_timer.stop();
#ifdef Q_OS_LINUX
    if (m_notifier)
        m_notifier->setEnabled(false);
#endif
    emit folderGone();
}

#ifndef Q_OS_LINUX
void FolderWatcher::onFolderChanged()
{
    if (!QFileInfo(m_folder).isDir()) {
        goAway();
        return;
    }
    const QStringList names =
        QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                 QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QFileInfo info(QDir(m_folder).filePath(name));
        const QPair<qint64, qint64> now{info.size(), info.lastModified().toMSecsSinceEpoch()};
        if (m_seen.value(name) == now && m_pending.contains(name))
            continue;
        m_seen.insert(name, now);
        if (info.isFile() && !info.isSymLink())
            m_watcher->addPath(info.filePath());
        touch(name, false, false);
    }
}

void FolderWatcher::onFileChanged(const QString &path)
{
    const QFileInfo info(path);
    m_seen.insert(info.fileName(), {info.size(), info.lastModified().toMSecsSinceEpoch()});
    touch(info.fileName(), false, false);
}
#endif
