// The thumbnail job's Ghostscript is confined as a conversion's: one taken
// over by the document it draws reaches nothing beyond its workspace.

#include "convert/thumbnail/ThumbnailJob.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Every live process (not a zombie) that runs program.
QList<pid_t> processesRunning(const QString &program)
{
    // Collects the pids whose executable is program and whose state is not zombie; the test
    // expects it to come back empty.
    QList<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        // Non-numeric /proc entries are skipped, and so is any process whose exe link does not
        // resolve to program, including one whose link cannot be read.
        if (!number ||
            QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) != program)
            continue;
        const QByteArray stat = TestFiles::readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        // In /proc/<pid>/stat the state letter follows the parenthesised command name, so ") Z "
        // marks a zombie, which is no longer running and is left out.
        if (!stat.contains(") Z "))
            found << pid;
    }
    return found;
}

TEST(ThumbnailConfinement, ATakenOverGhostscriptWritesDeletesConnectsAndLeavesNothing)
{
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "the stand-in's calls are Linux's";
#else
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A program of this test's own, so that any process left running it is
    // this test's.
    const QString standIn = folder.filePath(QStringLiteral("gs"));
    // The copy's path lies in this test's own folder, which is what lets processesRunning match
    // only processes started from it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PAGORA_REACHING_GHOSTSCRIPT), standIn));
    // The owner may read and execute the copy and nobody else has any access.
    ASSERT_TRUE(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::ExeOwner));

    // A local port to connect to, which shows at once what arrived.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    // Port 0 lets the kernel choose a free loopback port; getsockname below reads the chosen port
    // back into local.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    // With a nonblocking socket, accept later returns -1 at once if no connection is queued, so
    // the check never waits.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&local), &length), 0);

    const QString beside = folder.filePath(QStringLiteral("beside.txt"));
    const QString inHome = QDir::home().filePath(QStringLiteral("taken-over.txt"));
    const QString victim = folder.filePath(QStringLiteral("victim.txt"));
    TestFiles::writeBytes(victim, "keep me");
    const QString input = folder.filePath(QStringLiteral("document.eps"));
    // Each line is one reach the program is told to attempt: two writes, one outside the folder
    // and one in the home folder, a delete of victim, a TCP connection to the listener, and a
    // child process.
    TestFiles::writeBytes(input, "%!PS-Adobe-3.0 EPSF-3.0\n"
                                 "write " + beside.toUtf8() + "\n"
                                 "write " + inHome.toUtf8() + "\n"
                                 "delete " + victim.toUtf8() + "\n"
                                 "connect " + QByteArray::number(ntohs(local.sin_port)) + "\n"
                                 "child\n");

    ThumbnailRequest request;
    request.input = input;
    request.output = folder.filePath(QStringLiteral("picture.png"));
    request.size = 64;
    ThumbnailJob job(standIn, request);
    QSignalSpy finished(&job, &ThumbnailJob::finished);
    job.start();
    ASSERT_TRUE(finished.wait(60000));

    // It ran the document: each reach was tried, and refused.
    const QByteArray said = job.result().output;
    for (const char *call : {"write", "delete", "fork"})
        EXPECT_TRUE(said.contains(QByteArray("refused ") + call)) << said.toStdString();
    // The connection may be stopped when the socket is made or when it connects, so either report
    // counts.
    EXPECT_TRUE(said.contains("refused socket-tcp") || said.contains("refused connect-tcp"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("allowed")) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(beside));
    EXPECT_FALSE(QFileInfo::exists(inHome));
    EXPECT_EQ(TestFiles::readBytes(victim), "keep me");
    // A queued connection would let accept succeed, which would mean the confinement let one
    // through.
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "a connection arrived";
    ::close(listener);
    // No process from the copy may outlive the job, including the child it tried to start.
    EXPECT_EQ(processesRunning(standIn), QList<pid_t>());
    EXPECT_FALSE(job.succeeded());
    EXPECT_FALSE(QFileInfo::exists(request.output));
#endif
}

// A Ghostscript that is a script cannot be confined: that is said before it
// runs, not found out afterwards.
TEST(ThumbnailConfinement, AnUnconfinedRunIsAnnouncedBeforeItStarts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString script = folder.filePath(QStringLiteral("gs"));
    const QString ran = folder.filePath(QStringLiteral("ran"));
    // The script only creates ran, so the file's existence shows whether and when the script was
    // run.
    TestFiles::writeScript(script, "touch '" + ran.toUtf8() + "'\n");
    const QString input = folder.filePath(QStringLiteral("page.ps"));
    TestFiles::writeBytes(input, "%!PS\nshowpage\n");
    ThumbnailRequest request;
    request.input = input;
    request.output = folder.filePath(QStringLiteral("picture.png"));
    ThumbnailJob job(script, request);
    QStringList warnings;
    bool ranBeforeWarning = false;
    // At the moment of the warning, the lambda records whether ran already exists, which shows the
    // order of warning and run.
    QObject::connect(&job, &ThumbnailJob::confinementWarning, &job,
                     [&](const QString &line) {
                         ranBeforeWarning = QFileInfo::exists(ran);
                         warnings << line;
                     });
    QSignalSpy finished(&job, &ThumbnailJob::finished);
    job.start();
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(script)) << warnings.first().toStdString();
    // The warning must come before the script runs. The script still runs afterwards, as the next
    // check shows, since an unconfined run is announced and not stopped.
    EXPECT_FALSE(ranBeforeWarning);
    EXPECT_TRUE(QFileInfo::exists(ran));
    // It wrote no picture: none is placed.
    EXPECT_FALSE(job.succeeded());
    EXPECT_FALSE(QFileInfo::exists(request.output));
}

} // namespace
