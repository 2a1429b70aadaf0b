#include "platform/watch/FolderWatcher.h"

#include "TestFiles.h"
#include "ThreadCapabilities.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/capability.h>
#endif

namespace {

constexpr int kSettleMs = 300;

// What a watcher told, with each file's bytes as they were when it was told.
class Watching : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_watcher.setSettleTime(kSettleMs);
        QObject::connect(&m_watcher, &FolderWatcher::entrySettled, [this](const QString &name) {
            m_told << name;
            // Read only what the watcher says is a file at rest.
            struct stat st {};
            if (::lstat(QFile::encodeName(path(name)).constData(), &st) == 0 && S_ISREG(st.st_mode))
                m_bytes.insert(name, TestFiles::readBytes(path(name)));
        });
    }

    void watch()
    {
        QString error;
        ASSERT_TRUE(m_watcher.watch(m_dir.path(), &error)) << error.toStdString();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the event loop until count entries were told, or for at most
    // milliseconds; then a little longer, to see that nothing is told twice.
    void waitFor(qsizetype count, int milliseconds = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_told.size() < count && clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const qint64 settledAt = clock.elapsed();
        while (clock.elapsed() < settledAt + 3 * kSettleMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QTemporaryDir m_dir;
    FolderWatcher m_watcher;
    QStringList m_told;
    QHash<QString, QByteArray> m_bytes;
};

TEST_F(Watching, AFileWrittenSlowlyIsToldOnceWhole)
{
    watch();
    // Pauses longer than the settle time, all through one descriptor.
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 3>'%1'; echo page1 >&3; sleep 1; echo page2 >&3; sleep 1; "
                                 "echo page3 >&3; exec 3>&-")
                      .arg(path(QStringLiteral("slow.ps")))});
    waitFor(1);
    writer.waitForFinished(10000);
    ASSERT_EQ(writer.exitCode(), 0);
    EXPECT_EQ(m_told, QStringList{"slow.ps"});
    EXPECT_EQ(m_bytes.value(QStringLiteral("slow.ps")), "page1\npage2\npage3\n");
}

TEST_F(Watching, EveryFileCopiedInAtOnceIsToldOnce)
{
    QTemporaryDir source;
    QStringList names;
    for (int i = 0; i < 30; ++i) {
        names << QStringLiteral("doc%1.ps").arg(i);
        TestFiles::writeBytes(source.filePath(names.last()), QByteArray(20000, 'x'));
    }
    watch();
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("cp '%1'/* '%2'/").arg(source.path(), m_dir.path())}),
              0);
    waitFor(names.size());
    m_told.sort();
    names.sort();
    EXPECT_EQ(m_told, names);
    for (const QString &name : names)
        EXPECT_EQ(m_bytes.value(name).size(), 20000) << name.toStdString();
}

// What was there before watching began, and entries that are no regular
// file (told without being opened: a FIFO would hold the reader).
TEST_F(Watching, EntriesPresentAtStartAndThoseThatAreNoFilesAreTold)
{
    TestFiles::writeBytes(path(QStringLiteral("before.ps")), "%!PS\n");
    watch();
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.ps"))).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/etc/passwd", QFile::encodeName(path(QStringLiteral("link.ps"))).constData()),
              0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.ps")));
    TestFiles::writeBytes(path(QStringLiteral("moved.tmp")), "%!PS\n");
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("moved.tmp")), path(QStringLiteral("moved.ps"))));
    waitFor(5);
    m_told.sort();
    EXPECT_EQ(m_told, (QStringList{"before.ps", "folder.ps", "link.ps", "moved.ps", "pipe.ps"}));
}

// Once the caller has taken an entry away, a new one of the same name is
// told anew; one that went before it settled is never told.
TEST_F(Watching, ANameIsToldAgainAfterItWasReleasedAndNotAtAllWhenItWentEarly)
{
    watch();
    TestFiles::writeBytes(path(QStringLiteral("a.ps")), "first");
    waitFor(1);
    ASSERT_EQ(m_told, QStringList{"a.ps"});
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("a.ps"))));
    m_watcher.release(QStringLiteral("a.ps"));
    TestFiles::writeBytes(path(QStringLiteral("a.ps")), "second");
    TestFiles::writeBytes(path(QStringLiteral("gone.ps")), "x");
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("gone.ps"))));
    waitFor(2);
    EXPECT_EQ(m_told, (QStringList{"a.ps", "a.ps"}));
    EXPECT_EQ(m_bytes.value(QStringLiteral("a.ps")), "second");
}

// Runs the event loop for milliseconds: time for a watcher to tell what
// it should not.
void runEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool writeAll(int file, const QByteArray &bytes)
{
    return ::write(file, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
}

// A file a writer still holds open is not told, however long it pauses, as
// long as the system can say so: one there before watching began, and one
// closed and then opened again to append (neither brings a "created" to
// go by). Told once its writer has closed it, whole.
TEST_F(Watching, AFileStillHeldOpenForWritingIsToldOnlyOnceClosed)
{
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "there before watching" : "opened again to append");
        const QString name = atStart ? QStringLiteral("early.ps") : QStringLiteral("again.ps");
        const QByteArray bytes = QFile::encodeName(path(name));
        int file = -1;
        if (atStart) {
            file = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0);
            ASSERT_TRUE(writeAll(file, "part1\n"));
            watch();
        } else {
            TestFiles::writeBytes(path(name), "part1\n");
            file = ::open(bytes.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(file, 0);
        }
        ASSERT_TRUE(writeAll(file, "part2\n"));
        runEventsFor(4 * kSettleMs);
        EXPECT_FALSE(m_told.contains(name)) << "told while still open for writing";
        ASSERT_TRUE(writeAll(file, "part3\n"));
        ::close(file);
        waitFor(atStart ? 1 : 2);
        EXPECT_EQ(m_told.count(name), 1);
        EXPECT_EQ(m_bytes.value(name), "part1\npart2\npart3\n");
    }
}

// The settle time runs from the last write: a file closed and appended to
// a moment later is told once, with what was appended.
TEST_F(Watching, TheSettleTimeRunsFromTheLastWrite)
{
    m_watcher.setSettleTime(3000);
    watch();
    TestFiles::writeBytes(path(QStringLiteral("f.ps")), "a\n");
    runEventsFor(100);
    QFile more(path(QStringLiteral("f.ps")));
    ASSERT_TRUE(more.open(QIODevice::Append));
    more.write("b\n");
    more.close();
    waitFor(1, 30000);
    EXPECT_EQ(m_told, QStringList{"f.ps"});
    EXPECT_EQ(m_bytes.value(QStringLiteral("f.ps")), "a\nb\n");
}

#ifdef __linux__
// Writes a file in small pieces for about three seconds, through one
// descriptor; when moveTo is given, the file is moved there after the
// first piece and written on.
QString slowWriterScript()
{
    return QStringLiteral("exec 3>\"$1\"; printf 'piece\\n' >&3; "
                          "if [ -n \"$2\" ]; then mv \"$1\" \"$2\" || exit 1; fi; "
                          "i=0; while [ $i -lt 30 ]; do sleep 0.1; printf 'piece\\n' >&3; "
                          "i=$((i+1)); done; exec 3>&-");
}

// A writer the watcher cannot ask through a lease keeps writing: another
// user's file moved into the folder and written on, and a file another
// machine writes on a share (a FUSE mount written beneath, where a lease
// is granted because this machine holds nothing open). Either is told only
// once its size and times have stayed the same for the settle time: whole.
TEST_F(Watching, AFileWrittenOnWhereNoLeaseCanTellIsToldWhole)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "a second user and a FUSE mount need root";
    const QByteArray whole = QByteArray("piece\n").repeated(31);
    constexpr int kSlowSettleMs = 2000;
    m_watcher.setSettleTime(kSlowSettleMs);

    {
        SCOPED_TRACE("another user's file, moved in while written");
        QTemporaryDir stage;
        for (const QString &folder : {stage.path(), m_dir.path()})
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        // As the watcher of a user who is not root: no lease on another's file.
        const WithoutCapabilities withoutLeases{CAP_LEASE};
        ASSERT_TRUE(withoutLeases.lowered());
        watch();
        QProcess writer;
        writer.start(QStringLiteral("setpriv"),
                     {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                      QStringLiteral("--clear-groups"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                      slowWriterScript(), QStringLiteral("sh"), stage.filePath(QStringLiteral("theirs.ps")),
                      path(QStringLiteral("theirs.ps"))});
        waitFor(1, 30000);
        ASSERT_TRUE(writer.state() == QProcess::NotRunning || writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
        EXPECT_EQ(m_told, QStringList{"theirs.ps"});
        EXPECT_EQ(m_bytes.value(QStringLiteral("theirs.ps")), whole);
    }

    SCOPED_TRACE("another machine's file on a share");
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
        GTEST_SKIP() << "a FUSE mount needs bindfs";
    QTemporaryDir place;
    const QString beneath = place.filePath(QStringLiteral("server"));
    const QString mount = place.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(beneath) && QDir().mkpath(mount));
    if (QProcess::execute(QStringLiteral("bindfs"), {beneath, mount}) != 0)
        GTEST_SKIP() << "bindfs cannot mount here (no /dev/fuse?)";
    struct Unmount {
        QString mount;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mount}); }
    } unmount{mount};
    FolderWatcher onShare;
    onShare.setSettleTime(kSlowSettleMs);
    onShare.setPollInterval(200);
    QByteArray toldBytes;
    int told = 0;
    QObject::connect(&onShare, &FolderWatcher::entrySettled, [&](const QString &name) {
        ++told;
        toldBytes = TestFiles::readBytes(mount + QLatin1Char('/') + name);
    });
    QString error;
    ASSERT_TRUE(onShare.watch(mount, &error)) << error.toStdString();
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), slowWriterScript(),
                                             QStringLiteral("sh"), beneath + QStringLiteral("/remote.ps")});
    QElapsedTimer clock;
    clock.start();
    while (told == 0 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(writer.state() == QProcess::NotRunning || writer.waitForFinished(30000));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(toldBytes, whole);
}
#endif

TEST(FolderWatcher, AFolderThatIsNotThereCannotBeWatched)
{
    FolderWatcher watcher;
    QString error;
    EXPECT_FALSE(watcher.watch(QStringLiteral("/nonexistent/pagora-watch"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
