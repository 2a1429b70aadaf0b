#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

struct stat;
class QFileSystemWatcher;
class QSocketNotifier;

// Tells which entries of one folder have come to rest: not written for the
// settle time and, as far as the system can tell, not open for writing. A
// file written slowly through one open descriptor is told once, after its
// writer closed it; a folder copied in at once is told entry by entry. An
// entry that is no regular file (a link, a FIFO, a folder, a device) is told
// as soon as it has settled, without being opened, for the caller to set
// aside. Entries present when watching starts are told too.
//
// Driven by the system's notifications (inotify on Linux, Qt's file system
// watcher elsewhere): a folder where nothing arrives costs no CPU time. On a
// share that other machines write (NFS, SMB, FUSE, 9p…), whose changes no
// notification reports, the folder is also read again at an interval, as it
// is when one is set.
//
// Where the system cannot tell whether a file is still open for writing (a
// file of another user, a share, where a lease knows of this machine's
// writers only), a file has come to rest only when its size and times
// stayed the same for the settle time since it was last looked at.
class FolderWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultSettleMs = 1000;

    explicit FolderWatcher(QObject *parent = nullptr);
    ~FolderWatcher() override;

    // How often a share is read again when nothing else is set.
    static constexpr int kDefaultShareIntervalMs = 5000;

    void setSettleTime(int milliseconds) { m_settleMs = milliseconds; }
    // Reads the folder again every interval, wherever it is; 0: only on a
    // share that notifications do not cover, every kDefaultShareIntervalMs.
    void setPollInterval(int milliseconds) { m_pollMs = milliseconds; }
    // Starts watching folder (one folder per watcher); false, with the
    // system's reason, when it cannot be watched.
    bool watch(const QString &folder, QString *error);
    // The same for the folder already open as folderDescriptor (a copy is
    // kept): everything in it is reached through that descriptor, never
    // through path, which only names it.
    bool watch(int folderDescriptor, const QString &path, QString *error);
    // Also tells folderGone() when the watched folder's entry in its parent
    // (open as parentDescriptor, which stays the caller's), or one of the
    // siblings named, is removed or renamed, or the parent itself is: a
    // folder still held open tells its own removal only once it is closed.
    void alsoWatchGoing(int parentDescriptor, const QStringList &siblings = {});
    // Whether the folder is also read at an interval, and how often.
    int pollInterval() const { return m_poll.isActive() ? m_poll.interval() : 0; }
    QString folder() const { return m_folder; }
    // Forgets a name that was told, so that a new entry of that name is told
    // again; the caller calls it once it has moved the entry away.
    void release(const QString &name);

signals:
    // name is a plain name in folder().
    void entrySettled(const QString &name);
    // The folder, or one given to alsoWatchGoing(), was removed, moved away
    // or its file system unmounted: nothing more is told. Told once.
    void folderGone();

private:
    struct Pending {
        QDeadlineTimer quietUntil;
        bool openForWriting = false; // created and not closed since
        bool told = false;
        QByteArray look;             // its size and times when last looked at
    };

    void touch(const QString &name, bool created, bool closed);
    void goAway();
    void scanFolder();
    void settle();
    void armTimer();
    bool stillBeingWritten(const QString &name, Pending &entry, const struct stat &st);
#ifdef Q_OS_LINUX
    void readEvents();

    int m_inotify = -1;
    int m_folderWatch = -1;
    int m_parentWatch = -1;
    QList<QByteArray> m_goingNames; // in the parent
    QSocketNotifier *m_notifier = nullptr;
#else
    void onFolderChanged();
    void onFileChanged(const QString &path);

    QFileSystemWatcher *m_watcher = nullptr;
    // What each entry looked like when last seen: its size and its time.
    QHash<QString, QPair<qint64, qint64>> m_seen;
#endif

    QString m_folder;
    int m_descriptor = -1;
    bool m_gone = false;
    bool m_share = false; // others write it from machines of their own
    int m_settleMs = kDefaultSettleMs;
    int m_pollMs = 0;
    QTimer m_poll;
    QHash<QString, Pending> m_pending;
    QTimer m_timer;
};
