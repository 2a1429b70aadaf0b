#pragma once

#include "convert/job/RunJudgement.h"
#include "convert/pdf/PdfKind.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

class ConversionQueue;
class FileDescriptor;
class FolderWatcher;

// How a watched folder converts, the same for every file that arrives.
struct WatchOptions {
    PdfKind pdfKind = PdfKind::Standard;
    // Nobody is asked: missing fonts are reported, or retried with substitutes.
    MissingFontPolicy missingFonts = MissingFontPolicy::Report;
    int parallelJobs = 0; // 0: as many as the machine has cores
    int settleMs = 1000;
    // In is read again at this interval; 0: only on a share (see FolderWatcher).
    int pollMs = 0;
};

// What became of one file that arrived in In.
struct WatchedFile {
    QString input;  // "In/<name>"
    QString output; // "Out/<name>.pdf" when converted
    bool converted = false;
    QString reason;     // why not, in one line
    QString transcript; // Ghostscript's, when it ran and failed
    QString log;        // "Errors/<name>.log" when one was written
    QStringList notes;  // what its PDF lacks of the document, when converted
};

// A folder W whose In is converted unattended: a PostScript or EPS file that
// comes to rest in In is converted through the one conversion queue, its PDF
// goes to Out and the input follows it there; a file that fails, or is no
// PostScript, or is no regular file at all, moves to Errors with a log beside
// it (NAME.log: the reason in one line, the time, then Ghostscript's
// transcript). No name in Out or Errors is ever replaced: a newcomer gets a
// number.
//
// W, In, Out and Errors are opened once, without following a link at In, Out
// or Errors, and everything later goes through those descriptors: another
// user who swaps a folder for a link meanwhile redirects nothing. Every entry
// of In is treated as another user's: a link, a FIFO, a folder or a device
// is moved aside unopened.
//
// A file is claimed when one of this watcher's jobs is free for it: moved (one atomic rename) out of
// In into this watcher's own claim folder, W/.pagora/<host>-<pid>.<n>-<boot>,
// converted from there and then moved on. Several watchers on one folder,
// on one machine or on several that share it, thus convert each file once:
// the one whose rename wins. A file put into In again while its namesake
// converts is a new file. Claims left behind by a watcher that died go back
// to In when a watcher starts: on this machine when its process is gone,
// from another machine when its claim folder has not been touched for
// kStaleClaimSeconds (each watcher touches its own every kHeartbeatMs).
class WatchedFolder : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHeartbeatMs = 60 * 1000;
    static constexpr int kStaleClaimSeconds = 10 * 60;
    // The folder of the claims in W.
    static QString claimsFolderName() { return QStringLiteral(".pagora"); }

    WatchedFolder(QString ghostscriptPath, QString folder, WatchOptions options = {},
                  QObject *parent = nullptr);
    ~WatchedFolder() override;

    // Makes W when missing (its parent must exist), makes and opens In, Out
    // and Errors and starts watching, the files already in In included;
    // false with the reason when it cannot.
    bool start(QString *error);
    // Takes no more files and cancels the conversions under way: their
    // inputs go back to In for the next start. stopped() follows once
    // nothing runs.
    void stop();
    bool isStopping() const { return m_stopping; }
    QString folder() const { return m_folder; }
    int running() const;
    // This watcher's claim folder's name in W/.pagora.
    QString claimName() const;

    // False while W (or its In) is gone: removed, moved away, unmounted.
    bool isReachable() const { return m_reachable; }

signals:
    void fileDone(const WatchedFile &file);
    // W went (what ran is stopped, its inputs back in In where In still is)
    // or came back: then it is watched anew, its folders opened afresh.
    // While it is gone its path is looked at every few seconds; it is never
    // made anew.
    void reachabilityChanged(bool reachable);
    void stopped();

private:
    // A file under way: its name in In and in the claim folder.
    struct Claimed {
        QString name;
        QString claim;
    };

    // Opens W (made when makeRoot), its folders and its claim folder, and
    // starts its queue and its watcher.
    bool open(bool makeRoot, QString *error);
    bool openClaimFolder(QString *error);
    void onFolderGone();
    void lookAgain();
    void returnStaleClaims();
    void onEntrySettled(const QString &name);
    // Claims waiting files while a job is free for them.
    void claimNext();
    void claim(const QString &name);
    void onFileFinished(int index);
    // The first numbered name of the PDF under which both it and its input
    // (named inputName) are free in Out.
    QString freeName(const QString &pdfName, const QString &inputName) const;
    // Moves name from folder from into folder to under wanted, numbered when
    // taken; the name it got, or empty when it could not be moved.
    QString moveInto(int from, const QString &name, int to, const QString &wanted);
    void setAside(int from, const QString &name, const QString &inputName, const QString &reason,
                  const QString &transcript = {}, const QString &besideIt = {});
    // False when the log could not be written whole.
    bool writeLog(const QString &logName, const QString &text);
    void removeClaim(const QString &name);
    void checkStopped();

    QString m_ghostscriptPath;
    QString m_folder;
    WatchOptions m_options;
    std::shared_ptr<FileDescriptor> m_root;
    std::shared_ptr<FileDescriptor> m_in;
    std::shared_ptr<FileDescriptor> m_out;
    std::shared_ptr<FileDescriptor> m_errors;
    std::shared_ptr<FileDescriptor> m_claims; // W/.pagora
    std::shared_ptr<FileDescriptor> m_claim;  // this watcher's own in it
    QByteArray m_claimName;
    FolderWatcher *m_watcher = nullptr;
    ConversionQueue *m_queue = nullptr;
    QHash<int, Claimed> m_queued;
    // Files at rest in In, waiting for a free job, in the order they came.
    QStringList m_waiting;
    int m_parallel = 1;
    // Files tried again once after Ghostscript was stopped from outside,
    // by device and inode.
    QSet<QByteArray> m_triedAgain;
    QTimer m_heartbeat;
    QTimer m_lookAgain;
    bool m_stopping = false;
    bool m_reachable = true;
};
