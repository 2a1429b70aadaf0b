#include "convert/watch/WatchedFolder.h"

#include "convert/fonts/MissingFonts.h"
#include "convert/job/ConversionTexts.h"
#include "convert/queue/BatchReport.h"
#include "convert/queue/ConversionInputs.h"
#include "convert/queue/ConversionQueue.h"
#include "convert/watch/WatchTexts.h"
#include "platform/files/ExclusiveRename.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileNameEncoding.h"
#include "platform/files/FolderTree.h"
#include "platform/files/OutputFolder.h"
#include "platform/text/EndOfLine.h"
#include "platform/text/PlatformTexts.h"
#include "platform/text/SystemErrorText.h"
#include "platform/watch/FolderWatcher.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace WatchTexts;

namespace {

const QString kIn = QStringLiteral("In");
const QString kOut = QStringLiteral("Out");
const QString kErrors = QStringLiteral("Errors");
const QString kLogSuffix = QStringLiteral(".log");
// The longest name a folder entry may have, in bytes.
constexpr qsizetype kLongestName = 255;
// Numbers tried for a free name before a file is given up on.
constexpr int kMostNumbers = 1000;

QString systemError(int error)
{
    return SystemErrorText(error);
}

bool exists(int folder, const QString &name)
{
    struct stat st {};
    return ::fstatat(folder, EncodeFileName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
}

// The folder name inside parent, made when missing and opened as the folder
// it is: a link put there in its place is not followed. In a folder where
// everyone may make entries (the sticky bit, as /tmp), one that another user
// made is refused: its owner could swap what is in it at will.
std::shared_ptr<FileDescriptor> openSubfolder(int parent, bool sticky, const QString &name,
                                              mode_t mode, QString *error)
{
    const QByteArray bytes = EncodeFileName(name);
    const bool made = ::mkdirat(parent, bytes.constData(), mode) == 0;
    if (!made && errno != EEXIST) {
        *error = systemError(errno);
        return nullptr;
    }
    auto folder = std::make_shared<FileDescriptor>(
        ::openat(parent, bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder->isValid() || ::fstat(folder->get(), &st) != 0) {
        *error = systemError(errno == ELOOP ? ENOTDIR : errno);
        return nullptr;
    }
    if (sticky && st.st_uid != ::geteuid() && st.st_uid != 0) {
        *error = kOthersFolder;
        return nullptr;
    }
    return folder;
}

// The reason an entry that is no regular file is set aside unopened.
QString notAFileReason(mode_t mode)
{
    if (S_ISLNK(mode))
        return kNotOpened.arg(PlatformTexts::kIsLink);
    if (S_ISDIR(mode))
        return kNotOpened.arg(PlatformTexts::kIsFolder);
    return kNotOpened.arg(PlatformTexts::kIsNoRegularFile);
}

bool fits(const QString &name)
{
    return EncodeFileName(name).size() <= kLongestName;
}

// name cut at its end so that it fits with suffix, whole characters only.
QString shortened(const QString &name, const QString &suffix)
{
    QString cut = name;
    while (!cut.isEmpty() && !fits(cut + suffix))
        cut.chop(cut.size() >= 2 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
    return cut + suffix;
}

// This machine's name as a claim folder's name holds it.
QByteArray hostPart()
{
    QByteArray host = QSysInfo::machineHostName().toUtf8();
    for (char &c : host) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.'))
            c = '_';
    }
    return host.isEmpty() ? QByteArrayLiteral("host") : host.left(64);
}

// The running system's boot, so that a pid of an earlier boot is not taken
// for a live one.
QByteArray bootPart()
{
    QByteArray boot = QSysInfo::bootUniqueId();
    boot.replace('-', QByteArray());
    return boot.isEmpty() ? QByteArrayLiteral("0") : boot.left(12);
}

struct ClaimOwner {
    QByteArray host;
    qint64 pid = 0;
    QByteArray boot;
};

// "<host>-<pid>.<n>-<boot>", read from the right: a host's name holds no '-'
// once made a part.
std::optional<ClaimOwner> ownerOf(const QByteArray &name)
{
    const qsizetype lastDash = name.lastIndexOf('-');
    const qsizetype pidDash = lastDash > 0 ? name.lastIndexOf('-', lastDash - 1) : -1;
    if (pidDash <= 0)
        return std::nullopt;
    ClaimOwner owner;
    bool number = false;
    owner.host = name.left(pidDash);
    // "<pid>.<n>": the n-th watcher of that process.
    const QByteArray process = name.mid(pidDash + 1, lastDash - pidDash - 1);
    owner.pid = process.left(process.indexOf('.')).toLongLong(&number);
    owner.boot = name.mid(lastDash + 1);
    if (!number || owner.pid <= 0)
        return std::nullopt;
    return owner;
}

QByteArray identityOf(int folder, const QString &name)
{
    struct stat st {};
    if (::fstatat(folder, EncodeFileName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

QString stampNow()
{
    return QDateTime::currentDateTime().toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
        .toString(Qt::ISODate);
}

} // namespace

WatchedFolder::WatchedFolder(QString ghostscriptPath, QString folder, WatchOptions options,
                             QObject *parent)
    : QObject(parent), m_ghostscriptPath(std::move(ghostscriptPath)),
      m_folder(QDir::cleanPath(QDir(folder).absolutePath())), m_options(options),
      m_parallel(options.parallelJobs > 0 ? options.parallelJobs
                                          : std::max(1, QThread::idealThreadCount()))
{
    m_lookAgain.setInterval(m_options.pollMs > 0 ? m_options.pollMs
                                                 : FolderWatcher::kDefaultShareIntervalMs);
    connect(&m_lookAgain, &QTimer::timeout, this, &WatchedFolder::lookAgain);
    m_heartbeat.setInterval(kHeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] {
        if (m_claim)
            ::futimens(m_claim->get(), nullptr);
    });
}

// A watcher that goes without stop() (a window closed at once) puts what it
// claimed back into In; its conversions go with it. One that is killed
// leaves its claims: the next start on this machine returns them.
WatchedFolder::~WatchedFolder()
{
    if (!m_claim)
        return;
    for (const Claimed &claimed : std::as_const(m_queued)) {
        removeClaim(claimed.claim + QStringLiteral(".pdf"));
        moveInto(m_claim->get(), claimed.claim, m_in->get(), claimed.name);
    }
    ::unlinkat(m_claims->get(), m_claimName.constData(), AT_REMOVEDIR);
}

QString WatchedFolder::claimName() const
{
    return DecodeFileName(m_claimName);
}

bool WatchedFolder::start(QString *error)
{
    return open(true, error);
}

bool WatchedFolder::open(bool makeRoot, QString *error)
{
    QString reason;
    // W may be made, but not its parents: a share that is not mounted must
    // not become a folder of that name on the local disk.
    const QByteArray path = EncodeFileName(m_folder);
    if (makeRoot && ::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) {
        *error = kCannotOpenFolder.arg(m_folder, systemError(errno));
        return false;
    }
    m_root = std::make_shared<FileDescriptor>(
        ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!m_root->isValid() || ::fstat(m_root->get(), &st) != 0) {
        *error = kCannotOpenFolder.arg(m_folder, systemError(errno));
        return false;
    }
    const bool sticky = (st.st_mode & S_ISVTX) != 0;
    QString failed;
    for (const auto &[name, into] : {std::pair{kIn, &m_in}, {kOut, &m_out}, {kErrors, &m_errors}}) {
        *into = openSubfolder(m_root->get(), sticky, name, 0777, &reason);
        if (!*into) {
            failed = m_folder + QLatin1Char('/') + name;
            break;
        }
    }
    if (!reason.isEmpty() || !openClaimFolder(&reason)) {
        *error = kCannotOpenFolder.arg(failed.isEmpty() ? m_folder + QLatin1Char('/') +
                                                              claimsFolderName()
                                                        : failed,
                                       reason);
        return false;
    }
    returnStaleClaims();

    ConversionOptions options;
    options.missingFonts = m_options.missingFonts;
    const QString claimPath = m_folder + QLatin1Char('/') + claimsFolderName() +
                              QLatin1Char('/') + claimName();
    // A job reads its input from the claim folder and puts its PDF there,
    // both through the claim folder's descriptor; this watcher moves the
    // PDF on to Out.
    options.outputFolder = claimPath;
    options.inputFolder = m_claim;
    auto output = std::make_shared<OutputFolder>();
    output->openAt(m_claim->get());
    options.openedOutputFolder = std::move(output);
    options.parallelJobs = m_options.parallelJobs;
    options.pdfKind = m_options.pdfKind;
    options.inputLinksRefused = true;
    if (m_queue)
        m_queue->deleteLater();
    m_queue = new ConversionQueue(m_ghostscriptPath, options, this);
    connect(m_queue, &ConversionQueue::fileFinished, this, &WatchedFolder::onFileFinished);
    m_queue->start();
    m_watcher = new FolderWatcher(this);
    m_watcher->setSettleTime(m_options.settleMs);
    m_watcher->setPollInterval(m_options.pollMs);
    connect(m_watcher, &FolderWatcher::entrySettled, this, &WatchedFolder::onEntrySettled);
    connect(m_watcher, &FolderWatcher::folderGone, this, &WatchedFolder::onFolderGone);
    if (!m_watcher->watch(m_in->get(), m_folder + QLatin1Char('/') + kIn, &reason)) {
        *error = kCannotOpenFolder.arg(m_folder + QLatin1Char('/') + kIn, reason);
        return false;
    }
    // W itself renamed or removed takes In along without a word to In's
    // watch; Out or Errors renamed or removed leave In as it was.
    m_watcher->alsoWatchGoing(m_root->get(), {kOut, kErrors});
    m_heartbeat.start();
    return true;
}

void WatchedFolder::onFolderGone()
{
    if (m_stopping || !m_reachable)
        return;
    m_reachable = false;
    m_waiting.clear();
    m_heartbeat.stop();
    if (m_watcher)
        m_watcher->deleteLater();
    m_watcher = nullptr;
    // What runs is stopped: its inputs go back to In, where In still is.
    if (m_queue)
        m_queue->cancel();
    m_lookAgain.start();
    emit reachabilityChanged(false);
}

void WatchedFolder::lookAgain()
{
    // Once what ran has ended, and only by W's path: a W that is not there
    // is not made.
    if (m_stopping || !m_queued.isEmpty())
        return;
    struct stat st {};
    if (::stat(EncodeFileName(m_folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    if (m_claims && !m_claimName.isEmpty())
        ::unlinkat(m_claims->get(), m_claimName.constData(), AT_REMOVEDIR);
    QString error;
    if (!open(false, &error)) {
        // Its In still a link, say, or not yet made: looked at again later.
        if (m_watcher)
            m_watcher->deleteLater();
        m_watcher = nullptr;
        m_heartbeat.stop();
        return;
    }
    m_lookAgain.stop();
    m_reachable = true;
    emit reachabilityChanged(true);
}

bool WatchedFolder::openClaimFolder(QString *error)
{
    // Everyone's, as /tmp: each watcher, of whichever user, makes its own
    // claim folder there, which no other user may move or remove.
    const QByteArray claims = EncodeFileName(claimsFolderName());
    const bool made = ::mkdirat(m_root->get(), claims.constData(), 0700) == 0;
    m_claims = std::make_shared<FileDescriptor>(
        ::openat(m_root->get(), claims.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!m_claims->isValid()) {
        *error = systemError(errno == ELOOP ? ENOTDIR : errno);
        return false;
    }
    if (made)
        ::fchmod(m_claims->get(), 01777);
    static int watchers = 0;
    m_claimName = hostPart() + '-' + QByteArray::number(qint64(::getpid())) + '.' +
                  QByteArray::number(++watchers) + '-' + bootPart();
    if (::mkdirat(m_claims->get(), m_claimName.constData(), 0700) != 0 && errno != EEXIST) {
        *error = systemError(errno);
        return false;
    }
    m_claim = std::make_shared<FileDescriptor>(::openat(
        m_claims->get(), m_claimName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!m_claim->isValid() || ::fstat(m_claim->get(), &st) != 0) {
        *error = systemError(errno == ELOOP ? ENOTDIR : errno);
        return false;
    }
    // One made by somebody else under this watcher's name is not used.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        *error = kOthersFolder;
        return false;
    }
    return true;
}

void WatchedFolder::returnStaleClaims()
{
    const QByteArray host = hostPart();
    const QByteArray boot = bootPart();
    for (const QByteArray &name : FolderEntries(m_claims->get())) {
        const std::optional<ClaimOwner> owner = ownerOf(name);
        if (!owner || name == m_claimName)
            continue;
        const FileDescriptor claim(
            ::openat(m_claims->get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!claim.isValid() || ::fstat(claim.get(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        const bool stale =
            owner->host == host
                ? owner->boot != boot || (::kill(pid_t(owner->pid), 0) != 0 && errno == ESRCH)
                : st.st_mtime < ::time(nullptr) - kStaleClaimSeconds;
        if (!stale)
            continue;
        bool empty = true;
        for (const QByteArray &entry : FolderEntries(claim.get())) {
            const QString entryName = DecodeFileName(entry);
            // What a job left: its PDF, made again with the input.
            if (entryName.endsWith(QLatin1String(".pdf")) && !PdfPathFor(entryName)) {
                ::unlinkat(claim.get(), entry.constData(), 0);
                continue;
            }
            if (moveInto(claim.get(), entryName, m_in->get(), entryName).isEmpty())
                empty = false;
        }
        if (empty)
            ::unlinkat(m_claims->get(), name.constData(), AT_REMOVEDIR);
    }
}

void WatchedFolder::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_waiting.clear();
    m_heartbeat.stop();
    m_lookAgain.stop();
    if (m_watcher)
        m_watcher->deleteLater();
    m_watcher = nullptr;
    if (m_queue)
        m_queue->cancel();
    checkStopped();
}

int WatchedFolder::running() const
{
    return int(m_queued.size());
}

void WatchedFolder::checkStopped()
{
    if (!m_stopping || !m_queued.isEmpty())
        return;
    // Nothing is left in it: the claim folder goes.
    if (m_claims && !m_claimName.isEmpty())
        ::unlinkat(m_claims->get(), m_claimName.constData(), AT_REMOVEDIR);
    QMetaObject::invokeMethod(this, &WatchedFolder::stopped, Qt::QueuedConnection);
}

void WatchedFolder::onEntrySettled(const QString &name)
{
    // Half-written files of other programs are often hidden; they wait.
    if (m_stopping || !m_reachable || !m_watcher || name.startsWith(QLatin1Char('.')))
        return;
    struct stat st {};
    if (::fstatat(m_in->get(), EncodeFileName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        m_watcher->release(name); // gone meanwhile
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        setAside(m_in->get(), name, name, notAFileReason(st.st_mode));
        return;
    }
    const std::optional<QString> pdf = PdfPathFor(name);
    if (!pdf) {
        setAside(m_in->get(), name, name, ConversionTexts::kNotPostScriptExplanation);
        return;
    }
    // Its PDF, numbered, and its log must have room for their names.
    const QString pdfName = QFileInfo(*pdf).fileName();
    if (!fits(NumberedName(pdfName, kMostNumbers)) || !fits(name + kLogSuffix)) {
        setAside(m_in->get(), name, name, kNameTooLong);
        return;
    }
    // Claimed when a job of this watcher's is free for it, not before: a
    // second watcher on this folder (another machine) takes what this one
    // cannot start yet.
    if (!m_waiting.contains(name))
        m_waiting.append(name);
    claimNext();
}

void WatchedFolder::claimNext()
{
    while (!m_stopping && m_reachable && m_watcher && m_queued.size() < m_parallel &&
           !m_waiting.isEmpty())
        claim(m_waiting.takeFirst());
}

void WatchedFolder::claim(const QString &name)
{
    // Claimed by one rename: a second watcher on this folder finds it gone
    // and says nothing. In the claim folder, this watcher's alone, a free
    // name is free until it is taken.
    QString claim;
    for (int number = 1; number <= kMostNumbers && claim.isEmpty(); ++number) {
        const QString candidate = NumberedName(name, number);
        if (!exists(m_claim->get(), candidate) && !exists(m_claim->get(), candidate + QStringLiteral(".pdf")))
            claim = candidate;
    }
    if (claim.isEmpty() || !fits(claim + QStringLiteral(".pdf"))) {
        setAside(m_in->get(), name, name, kNameTooLong);
        return;
    }
    if (::renameat(m_in->get(), EncodeFileName(name).constData(), m_claim->get(),
                   EncodeFileName(claim).constData()) != 0) {
        const int error = errno;
        m_watcher->release(name);
        if (error != ENOENT)
            setAside(m_in->get(), name, name, kCannotClaim.arg(systemError(error)));
        return;
    }
    // The name in In is free again: a file put there now is a new one.
    m_watcher->release(name);
    const int index = m_queue->add(m_folder + QLatin1Char('/') + claimsFolderName() +
                                       QLatin1Char('/') + claimName() + QLatin1Char('/') + claim,
                                   {}, claim + QStringLiteral(".pdf"));
    m_queued.insert(index, {name, claim});
    // A file refused at once has ended within add().
    if (m_queue->file(index).finished)
        onFileFinished(index);
}

QString WatchedFolder::freeName(const QString &pdfName, const QString &inputName) const
{
    const QString inputSuffix = QLatin1Char('.') + QFileInfo(inputName).suffix();
    const QString base = QFileInfo(pdfName).completeBaseName();
    for (int number = 1; number <= kMostNumbers; ++number) {
        const QString candidate = NumberedName(pdfName, number);
        if (!exists(m_out->get(), candidate) &&
            !exists(m_out->get(), NumberedName(base + inputSuffix, number)))
            return candidate;
    }
    return {};
}

void WatchedFolder::onFileFinished(int index)
{
    if (!m_queued.contains(index))
        return;
    const Claimed claimed = m_queued.take(index);
    const QString &name = claimed.name;
    const QString claimPdf = claimed.claim + QStringLiteral(".pdf");
    const QueuedFile &file = m_queue->file(index);
    using Outcome = ConversionJob::Outcome;
    // Ghostscript stopped by a signal from outside (a stop of the whole
    // service, a person's kill), not by a crash of its own: the file goes
    // back to In and is tried once more.
    const bool stoppedFromOutside =
        file.outcome == Outcome::Failed &&
        (file.stopSignal == SIGTERM || file.stopSignal == SIGINT || file.stopSignal == SIGHUP);
    // Signalled while this watcher stops too (the service's stop reached
    // Ghostscript first), it is no try at all.
    const QByteArray identity = identityOf(m_claim->get(), claimed.claim);
    if (file.outcome == Outcome::Cancelled ||
        (stoppedFromOutside && (m_stopping || !m_triedAgain.contains(identity)))) {
        if (stoppedFromOutside && !m_stopping)
            m_triedAgain.insert(identity);
        removeClaim(claimPdf);
        moveInto(m_claim->get(), claimed.claim, m_in->get(), name);
        checkStopped();
        QMetaObject::invokeMethod(this, &WatchedFolder::claimNext, Qt::QueuedConnection);
        return;
    }
    m_triedAgain.remove(identity);
    QMetaObject::invokeMethod(this, &WatchedFolder::claimNext, Qt::QueuedConnection);
    switch (file.outcome) {
    case Outcome::Cancelled:
        break;
    case Outcome::Converted: {
        WatchedFile done;
        done.input = kIn + QLatin1Char('/') + name;
        const QString pdfName = QFileInfo(*PdfPathFor(name)).fileName();
        const QString placed = moveInto(m_claim->get(), claimPdf, m_out->get(), freeName(pdfName, name));
        if (placed.isEmpty()) {
            setAside(m_claim->get(), claimed.claim, name, kCannotPlacePdf.arg(systemError(errno)));
            removeClaim(claimPdf);
            break;
        }
        done.output = kOut + QLatin1Char('/') + placed;
        done.converted = true;
        done.notes = file.notes;
        // The input follows its PDF under the same number where it can.
        const QString base = QFileInfo(placed).completeBaseName();
        const QString suffix = QFileInfo(name).suffix();
        moveInto(m_claim->get(), claimed.claim, m_out->get(), base + QLatin1Char('.') + suffix);
        emit fileDone(done);
        break;
    }
    case Outcome::FontsMissing:
    case Outcome::Declined: {
        // A PDF with Ghostscript's stand-ins goes along to Errors, for a
        // look, but never to Out.
        QString standIn;
        if (file.pdfPlaced)
            standIn = moveInto(m_claim->get(), claimPdf, m_errors->get(),
                               QFileInfo(*PdfPathFor(name)).fileName());
        removeClaim(claimPdf);
        setAside(m_claim->get(), claimed.claim, name,
                 kFontsMissing.arg(JoinedFontNames(file.missingFonts)), file.failureText,
                 standIn);
        break;
    }
    case Outcome::Failed:
        removeClaim(claimPdf);
        setAside(m_claim->get(), claimed.claim, name, FailureReason(file.failureText),
                 file.failureText);
        break;
    }
    checkStopped();
}

void WatchedFolder::removeClaim(const QString &name)
{
    ::unlinkat(m_claim->get(), EncodeFileName(name).constData(), 0);
}

QString WatchedFolder::moveInto(int from, const QString &name, int to, const QString &wanted)
{
    if (wanted.isEmpty())
        return {};
    for (int number = 1; number <= kMostNumbers; ++number) {
        const QString target = NumberedName(wanted, number);
        if (!fits(target)) {
            errno = ENAMETOOLONG;
            return {};
        }
        // The log beside a file set aside must be free as well.
        if (to == m_errors->get() && exists(to, shortened(target, kLogSuffix)))
            continue;
        if (RenameWithoutReplacing(from, EncodeFileName(name), to, EncodeFileName(target)))
            return target;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void WatchedFolder::setAside(int from, const QString &name, const QString &inputName,
                             const QString &reason, const QString &transcript,
                             const QString &besideIt)
{
    WatchedFile done;
    done.input = kIn + QLatin1Char('/') + inputName;
    done.reason = reason;
    done.transcript = transcript;
    // One that cannot be moved stays where it is, told once: nothing is
    // tried again and again.
    const QString moved = moveInto(from, name, m_errors->get(), inputName);
    if (!moved.isEmpty()) {
        // One reason line, when, what lies beside it, then Ghostscript's
        // transcript where it ran: a failure before it ran has no transcript
        // beyond the reason.
        QString text = reason + EndOfLine + stampNow() + EndOfLine;
        if (!besideIt.isEmpty())
            text += kStandInPdf.arg(besideIt) + EndOfLine;
        if (!transcript.trimmed().isEmpty() && transcript.trimmed() != reason.trimmed())
            text += EndOfLine + transcript;
        const QString logName = shortened(moved, kLogSuffix);
        if (writeLog(logName, text))
            done.log = kErrors + QLatin1Char('/') + logName;
    }
    if (from == m_in->get() && m_watcher && !moved.isEmpty())
        m_watcher->release(name);
    emit fileDone(done);
}

bool WatchedFolder::writeLog(const QString &logName, const QString &text)
{
    const FileDescriptor log(::openat(m_errors->get(), EncodeFileName(logName).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    const QByteArray bytes = text.toUtf8();
    qsizetype written = 0;
    while (log.isValid() && written < bytes.size()) {
        const ssize_t done = ::write(log.get(), bytes.constData() + written,
                                     size_t(bytes.size() - written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        written += done;
    }
    return log.isValid() && written == bytes.size();
}
