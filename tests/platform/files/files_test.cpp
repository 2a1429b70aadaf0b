/*
 * Tests the platform file layer. It checks how FolderItem splits paths and detects existence, how
 * TemporaryFolder picks a private per-user folder below TMPDIR, how JobWorkspace is created,
 * removed and swept when stale, how AtomicFile commits or discards writes, and how TextInputStream
 * refuses non-regular files. Tests that touch the temporary folder use a fixture that points
 * TMPDIR at a fresh QTemporaryDir and restores the saved value afterwards, so each test starts
 * from an empty location. Several cases plant links or foreign folders where the code expects its
 * own, then check that nothing outside was written or removed.
 */
#include "platform/files/AtomicFile.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FolderItem.h"
#include "platform/files/JobWorkspace.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/files/TextStreams.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// One row of the path table: the input path and the name and parent path FolderItem must report
// for it, all as UTF-8 text.
struct PathCase {
    const char *path;
    const char *name;
    const char *parent;
};

class FolderItemPaths : public testing::TestWithParam<PathCase> {};

TEST_P(FolderItemPaths, NameAndParent)
{
    const FolderItem item(QString::fromUtf8(GetParam().path));
    EXPECT_EQ(item.name(), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(item.parent().nativePath(), QString::fromUtf8(GetParam().parent));
}

// The trailing-slash row expects the same name and parent as the plain path, and the root row
// expects an empty name with root as its own parent.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderItemPaths,
    testing::Values(PathCase{"/Users/anna/Bild.PS", "Bild.PS", "/Users/anna"},
                    PathCase{"/Users/anna/Ordner.ps/", "Ordner.ps", "/Users/anna"},
                    PathCase{"/top.ps", "top.ps", "/"},
                    PathCase{"/a b/Grüße \"x\".eps", "Grüße \"x\".eps", "/a b"},
                    PathCase{"/", "", "/"}));

TEST(FolderItem, ChildAndExistenceFollowLinks)
{
    QTemporaryDir dir;
    const FolderItem folder(dir.path());
    const FolderItem file = folder.child(QStringLiteral("a.ps"));
    EXPECT_EQ(file.nativePath(), dir.path() + QStringLiteral("/a.ps"));
    // child only builds the path and creates nothing, so exists stays false until bytes are
    // written there.
    EXPECT_FALSE(file.exists());
    TestFiles::writeBytes(file.nativePath(), "x");
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(FolderItem(QStringLiteral("/")).child(QStringLiteral("tmp")).exists());

    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("missing")), link));
    EXPECT_FALSE(FolderItem(link).exists()); // a dangling link is no file
}

class PrivateTemporaryFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        // The earlier TMPDIR is kept so TearDown can put it back; m_base lives as long as the
        // fixture, so TMPDIR names an existing empty folder throughout each test.
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_base.path().toUtf8());
    }
    void TearDown() override { qputenv("TMPDIR", m_savedTmp); }

    QTemporaryDir m_base;
    QByteArray m_savedTmp;
};

TEST_F(PrivateTemporaryFolder, IsTheUsersOwnAndClosedToOthers)
{
    // The lstat checks the folder itself rather than a link target: it must be a directory owned
    // by the effective user with mode 0700, and a second call must return the same folder.
    const FolderItem folder = TemporaryFolder();
    EXPECT_EQ(folder.parent().nativePath(), m_base.path());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder.nativePath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(TemporaryFolder(), folder);
}

TEST_F(PrivateTemporaryFolder, PlantedLinkIsNotUsed)
{
    QTemporaryDir elsewhere;
    // Presets the name TemporaryFolder would normally pick, pagora-<euid>, as a link to another
    // folder; a different real folder must be chosen, and a file written in it must leave the
    // link's target empty.
    const QString usual = m_base.filePath(QStringLiteral("pagora-%1").arg(::geteuid()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), usual));

    const FolderItem folder = TemporaryFolder();
    EXPECT_NE(folder.nativePath(), usual);
    EXPECT_FALSE(QFileInfo(folder.nativePath()).isSymLink());
    TextOutputStream stream = TextOutputStream::create(folder.child(QStringLiteral("x.ps")));
    stream.write(QByteArray("data"));
    stream.close();
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(PrivateTemporaryFolder, FolderTakenBySomebodyElseIsReplacedOncePerRun)
{
    const QString usual = m_base.filePath(QStringLiteral("pagora-%1").arg(::geteuid()));
    ASSERT_TRUE(QDir().mkdir(usual));
    // Handing the usual folder to a different owner makes it unusable for this user; the assertion
    // message notes that chown here requires root.
    ASSERT_EQ(::chown(QFile::encodeName(usual).constData(), 65534, 65534), 0) << "needs root";

    const FolderItem first = TemporaryFolder();
    EXPECT_NE(first.nativePath(), usual);
    EXPECT_EQ(TemporaryFolder(), first);
    EXPECT_EQ(TemporaryFolder(), first);
    // Exactly two folders below TMPDIR, the foreign one and a single replacement, so repeated
    // calls in one run reuse the replacement instead of making more.
    EXPECT_EQ(QDir(m_base.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(PrivateTemporaryFolder, RelativeOrMissingLocationMeansTmp)
{
    // Both a relative value and an empty value fall back to /tmp as the parent folder.
    for (const QByteArray &value : {QByteArray("relative/place"), QByteArray()}) {
        qputenv("TMPDIR", value);
        EXPECT_EQ(TemporaryFolder().parent().nativePath(), QStringLiteral("/tmp"))
            << value.constData();
    }
}

TEST_F(PrivateTemporaryFolder, WorkspaceIsPrivateAndRemovedWithItsFiles)
{
    QString path;
    {
        // The workspace must sit inside TemporaryFolder with mode 0700 and hold a subfolder named
        // by temporaryName, and a second workspace gets a distinct path. Leaving the block
        // destroys both, and the folder must vanish with its file and its link to /etc while /etc
        // survives, so removal unlinks the link without following it.
        JobWorkspace workspace;
        path = workspace.path();
        TestFiles::writeBytes(workspace.filePath(QStringLiteral("left-over")), "x");
        ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), workspace.filePath(QStringLiteral("l"))));
        EXPECT_TRUE(path.startsWith(TemporaryFolder().nativePath() + QLatin1Char('/')));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(QFileInfo(workspace.filePath(JobWorkspace::temporaryName())).isDir());
        JobWorkspace other;
        EXPECT_NE(other.path(), path);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc/hostname")) ||
                QFileInfo(QStringLiteral("/etc")).isDir());
}

TEST_F(PrivateTemporaryFolder, StaleWorkspacesGoLiveOnesStay)
{
    // live holds its lock for the whole test, so the sweep must skip it.
    JobWorkspace live;
    // What a killed program leaves: its workspace with a lock nobody holds.
    const QString stale = TemporaryFolder().child(QStringLiteral("job-dead01")).nativePath();
    ASSERT_TRUE(QDir().mkpath(stale + QStringLiteral("/tmp")));
    TestFiles::writeBytes(stale + QStringLiteral("/.lock"), "");
    TestFiles::writeBytes(stale + QStringLiteral("/gs_fixed_temp.ps"), "copy of a document");
    // Only the stale folder is aged. young keeps an unheld lock but is recent and must survive, so
    // an unheld lock alone is not enough for removal.
    ASSERT_TRUE(TestFiles::makeOld(stale));
    // One being made right now, by another thread or program: its lock is
    // there but not yet held.
    const QString young = TemporaryFolder().child(QStringLiteral("job-young1")).nativePath();
    ASSERT_TRUE(QDir().mkpath(young));
    TestFiles::writeBytes(young + QStringLiteral("/.lock"), "");

    RemoveStaleWorkspaces();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo(live.path()).isDir());
    EXPECT_TRUE(QFileInfo(young).isDir());
}

TEST(AtomicFile, ReplacesTheTargetOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("sheet.ps"));
    TestFiles::writeBytes(target, "old");
    {
        // Destroying an opened AtomicFile without commit leaves the target as it was. The single
        // entry counted, hidden files included, shows no sibling is left behind.
        AtomicFile file{FolderItem(target)};
        file.open();
        file.write(QByteArray("new, never committed"));
    }
    EXPECT_EQ(TestFiles::readBytes(target), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    AtomicFile file{FolderItem(target)};
    file.open();
    // Seven bytes, with CR, LF, NUL and 0xff, are passed with an explicit length so the NUL does
    // not cut the array short; the target must read back byte for byte.
    file.write(QByteArray("new\r\n\x00\xff", 7));
    file.commit();
    EXPECT_EQ(TestFiles::readBytes(target), QByteArray("new\r\n\x00\xff", 7));
    EXPECT_TRUE(QFileInfo(target).permissions() & QFile::ReadOwner);
}

TEST(AtomicFile, ReplacesALinkInsteadOfWritingThroughIt)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim"));
    const QString target = dir.filePath(QStringLiteral("gs_fixed_temp.ps"));
    TestFiles::writeBytes(victim, "precious");
    // target is a link to victim. Writing through TextOutputStream must replace the link with a
    // regular file holding the line plus a newline, and victim must keep its bytes.
    ASSERT_TRUE(QFile::link(victim, target));

    TextOutputStream stream = TextOutputStream::create(FolderItem(target));
    stream.writeLine(QStringLiteral("% neu"));
    stream.close();
    EXPECT_EQ(TestFiles::readBytes(victim), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(TestFiles::readBytes(target), QByteArray("% neu\n"));
}

TEST(AtomicFile, UnwritableFolderThrows)
{
    QTemporaryDir dir;
    // active reports whether the folder really became read-only; if not, open could succeed, so
    // the test is skipped rather than failed.
    TestFiles::ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.active())
        GTEST_SKIP() << "cannot make a read-only folder here";
    AtomicFile file{FolderItem(dir.filePath(QStringLiteral("x")))};
    EXPECT_THROW(file.open(), std::runtime_error);
}

class LongNames : public testing::TestWithParam<QByteArray>
{
};

TEST_P(LongNames, FileWithTheLongestNameIsWrittenInPlace)
{
    // The hidden sibling adds eight bytes to the name: it has to be shorter.
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam()));
    // Each parameter encodes to exactly 255 bytes. The commit must still write the file, and
    // afterwards only one entry, hidden ones counted, may remain in the folder.
    ASSERT_EQ(QFile::encodeName(QFileInfo(path).fileName()).size(), 255);
    {
        AtomicFile file{FolderItem(path)};
        file.open();
        file.write("whole");
        file.commit();
    }
    EXPECT_EQ(TestFiles::readBytes(path), QByteArray("whole"));
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
        1);
}

// Each name reaches 255 encoded bytes: 251 plus 4; 125 two-byte units (250) plus 5; or 62
// four-byte units (248) plus 5 plus 2.
INSTANTIATE_TEST_SUITE_P(Names, LongNames,
                         testing::Values(QByteArray(251, 'n') + ".pdf",
                                         QByteArray("\xc3\xa4").repeated(125) + "a.pdf",
                                         QByteArray("\xf0\x9f\x98\x80").repeated(62) + "x.pdf" +
                                             QByteArray(2, 'y')));

TEST(TextInputStream, RefusesAnythingButARegularFileWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("x.ps"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening the FIFO as a plain file would wait here for a writer.
    EXPECT_THROW(TextInputStream::open(FolderItem(fifo)), std::runtime_error);
    // A directory and a device node are refused like the FIFO; a regular file then opens and reads
    // back whole.
    EXPECT_THROW(TextInputStream::open(FolderItem(dir.path())), std::runtime_error);
    EXPECT_THROW(TextInputStream::open(FolderItem(QStringLiteral("/dev/zero"))),
                 std::runtime_error);

    const QString file = dir.filePath(QStringLiteral("y.ps"));
    TestFiles::writeBytes(file, "bytes");
    TextInputStream stream = TextInputStream::open(FolderItem(file));
    EXPECT_EQ(stream.readAll(), QByteArray("bytes"));
}

// A PDF placed on a worker thread asks which mode a new file gets while other
// threads create files: asking must not change the mask they are created with.
TEST(NewFileMode, AskingLeavesTheMaskOfOtherThreadsAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With the mask at 022, a file created with 0666 gets 0644; expected is what NewFileMode
    // reports under that mask.
    const mode_t saved = ::umask(022);
    const unsigned expected = NewFileMode();
    std::atomic<bool> done = false;
    int wrong = 0;
    // The creator repeatedly makes, checks and unlinks one file while the main thread keeps asking
    // NewFileMode. Any creation that fails or sees a mode other than 0644 counts as wrong, which
    // would show the mask being changed under it.
    std::thread creator([&] {
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("f")));
        for (int i = 0; i < 20000; ++i) {
            const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0 || (st.st_mode & 0777) != 0644)
                ++wrong;
            ::close(fd);
            ::unlink(path.constData());
        }
        done = true;
    });
    while (!done)
        EXPECT_EQ(NewFileMode(), expected);
    creator.join();
    EXPECT_EQ(wrong, 0);
    // Restoring the saved mask returns the current one, which must still be 022 after all the
    // asking.
    EXPECT_EQ(::umask(saved), mode_t(022));
}
