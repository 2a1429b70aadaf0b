// A job's folder is gone when the job says it has ended, however it ended,
// also when a count of the folder's size is still under way on a worker
// thread: a busy machine hands out threads late, and nothing that outlives
// the job may keep its folder.
#include "convert/job/ConversionJob.h"
#include "convert/job/GhostscriptRun.h"

#include "HostileTestSupport.h"
#include "JobTestSupport.h"
#include "MissingFontTestSupport.h"
#include "TestFiles.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <optional>

#include <csignal>

using TestFiles::readBytes;
using TestFiles::writeBytes;

namespace {

enum class Ending { KilledFromOutside, Cancelled, TimedOut };

void PrintTo(Ending ending, std::ostream *os)
{
    *os << (ending == Ending::KilledFromOutside ? "killed from outside"
            : ending == Ending::Cancelled       ? "cancelled"
                                                : "timed out");
}

// Every thread of the shared pool kept busy until release(), as on a machine
// whose cores are taken: work handed to the pool meanwhile waits its turn.
class BusyPool
{
public:
    ~BusyPool() { release(); }
    void occupy()
    {
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < m_threads; ++i)
            QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }
    void release()
    {
        m_gate.release(std::exchange(m_threads, 0));
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    QSemaphore m_gate;
    int m_threads = 0;
};

class JobEnding : public testing::TestWithParam<Ending>
{
protected:
    void SetUp() override { ensureCoreApplication(); }

    PrivateTemporaryFolder m_temporary;
    QTemporaryDir m_docs;
};

} // namespace

TEST_P(JobEnding, FolderIsGoneWhenFinishedIsEmittedWithACountInFlight)
{
    const Ending ending = GetParam();
    const QString pidFile = m_docs.filePath(QStringLiteral("gs.pid"));
    const QString ghostscript = m_docs.filePath(QStringLiteral("gs"));
    // A Ghostscript that leaves a file in its folder and runs until stopped.
    TestFiles::writeScript(
        ghostscript,
        QStringLiteral("echo page > output.pdf\necho $$ > '%1'\nexec sleep 600\n")
            .arg(pidFile)
            .toUtf8());
    writeBytes(m_docs.filePath(QStringLiteral("x.ps")), "%!PS\nshowpage\n");

    auto *job = new ConversionJob(ghostscript, m_docs.filePath(QStringLiteral("x.ps")),
                                  m_docs.filePath(QStringLiteral("x.pdf")), nullptr);
    job->setFontIndex(nullptr);
    // Long enough for the first count to be handed to the pool before it.
    job->setTimeout(ending == Ending::TimedOut ? 3000 : 120000);
    BusyPool pool;
    // From Ghostscript's start on, a count of the workspace waits for a thread.
    QObject::connect(job, &ConversionJob::ghostscriptStarted, [&pool] { pool.occupy(); });
    std::optional<ConversionJob::Outcome> outcome;
    bool countInFlight = false;
    QStringList foldersAtTheEnd;
    QObject::connect(job, &ConversionJob::finished, [&](ConversionJob::Outcome told) {
        outcome = told;
        const auto *run = job->findChild<GhostscriptRun *>();
        countInFlight = run != nullptr && run->isMeasuringWorkspace();
        foldersAtTheEnd = m_temporary.jobFolders();
    });
    job->start();

    if (ending != Ending::TimedOut) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto *run = job->findChild<GhostscriptRun *>();
                return run != nullptr && run->isMeasuringWorkspace() &&
                       !readBytes(pidFile).trimmed().isEmpty();
            },
            60000));
        if (ending == Ending::Cancelled)
            job->cancel();
        else
            ASSERT_EQ(::kill(readBytes(pidFile).trimmed().toInt(), SIGKILL), 0);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));

    EXPECT_TRUE(countInFlight) << "the case did not happen: no count was under way";
    EXPECT_EQ(foldersAtTheEnd, QStringList());
    EXPECT_EQ(*outcome, ending == Ending::Cancelled ? ConversionJob::Outcome::Cancelled
                                                    : ConversionJob::Outcome::Failed);
    pool.release();
    EXPECT_EQ(m_temporary.jobFolders(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Endings, JobEnding,
                         testing::Values(Ending::KilledFromOutside, Ending::Cancelled,
                                         Ending::TimedOut),
                         [](const testing::TestParamInfo<Ending> &info) {
                             switch (info.param) {
                             case Ending::KilledFromOutside:
                                 return "KilledFromOutside";
                             case Ending::Cancelled:
                                 return "Cancelled";
                             case Ending::TimedOut:
                                 return "TimedOut";
                             }
                             return "";
                         });

// A Ghostscript taken over to hold up its workspace's removal leaves a
// chain of folders deeper than any walk goes, a folder of mode 0500 and a
// hundred thousand files: the job still ends with its folder gone, and this
// thread goes on with its events meanwhile, the removal done elsewhere.
TEST(JobWorkspaceRemoval, WhateverGhostscriptLeftGoesBeforeTheEndAndOffThisThread)
{
    ensureCoreApplication();
    const PrivateTemporaryFolder temporary;
    QTemporaryDir docs;
    const QString ghostscript = docs.filePath(QStringLiteral("gs"));
    TestFiles::writeScript(
        ghostscript,
        QByteArrayLiteral("mkdir -p \"$(printf 'deeper/%.0s' $(seq 70))\" || exit 2\n"
                          "mkdir readonly && : > readonly/file && chmod 500 readonly\n"
                          "seq 100000 | sed 's/^/f/' | xargs touch\n"
                          "echo 'Error: /undefined in nothing' >&2\nexit 1\n"));
    writeBytes(docs.filePath(QStringLiteral("x.ps")), "%!PS\nshowpage\n");

    auto *job = new ConversionJob(ghostscript, docs.filePath(QStringLiteral("x.ps")),
                                  docs.filePath(QStringLiteral("x.pdf")), nullptr);
    job->setFontIndex(nullptr);
    std::optional<ConversionJob::Outcome> outcome;
    QStringList foldersAtTheEnd;
    std::optional<Hostile::ResponsivenessProbe> probe;
    QObject::connect(job, &ConversionJob::ghostscriptFinished, [&probe] { probe.emplace(); });
    QObject::connect(job, &ConversionJob::finished, [&](ConversionJob::Outcome told) {
        outcome = told;
        foldersAtTheEnd = temporary.jobFolders();
    });
    job->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 120000));

    EXPECT_EQ(*outcome, ConversionJob::Outcome::Failed);
    EXPECT_EQ(foldersAtTheEnd, QStringList());
    ASSERT_TRUE(probe.has_value());
    // Removing it here took this thread most of a second.
    EXPECT_LT(probe->longestPauseMs(), 250);
}
