// The PDF on its way from the job's workspace into the user's folder when the
// two lie on different file systems: a copy made by this program, which a
// cancel stops before it replaces anything.
#include "convert/job/ConversionJob.h"
#include "platform/files/OutputFolder.h"

#include "JobTestSupport.h"
#include "ScopedVariable.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include <sys/stat.h>

using TestFiles::readBytes;
using TestFiles::writeBytes;

namespace {

const QByteArray kOlderPdf = "%PDF older, precious";

// 64 MB between the header and the trailer: large enough that the copy
// takes many blocks and is still under way when the cancel comes.
constexpr qint64 kBodyBytes = qint64(64) << 20;

// What the Ghostscript below writes: a header, the body, and a trailer
// whose cross-reference lies where it says, so that the PDF counts as
// complete.
QByteArray bigPdf()
{
    const QByteArray head = "%PDF-1.7\n%" + QByteArray(kBodyBytes, '\0') + '\n';
    return head + "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n" +
           QByteArray::number(head.size()) + "\n%%EOF\n";
}

const QByteArray kBigPdfGhostscript =
    "for a; do case \"$a\" in -sOutputFile=*) out=\"${a#-sOutputFile=}\";; esac; done\n"
    "{ printf '%%PDF-1.7\\n%%'; head -c " +
    QByteArray::number(kBodyBytes) +
    " /dev/zero; printf '\\n'; } > \"$out\" || exit 1\n"
    "offset=$(wc -c < \"$out\")\n"
    "printf 'xref\\n0 1\\n0000000000 65535 f \\ntrailer\\n<< /Size 1 >>\\nstartxref\\n"
    "%s\\n%%%%EOF\\n' $offset >> \"$out\"\n";

dev_t deviceOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

// How the copy waits beside the older PDF until it is complete, and when the
// cancel comes: never, while the bytes are copied, or once the complete copy
// stands under its hidden name and is about to take the older PDF's name.
enum class CancelAt { Never, DuringTheCopy, WhenStaged };

struct PlacementCase {
    const char *what;
    OutputFolder::Staging staging;
    CancelAt cancelAt;
};

void PrintTo(const PlacementCase &test, std::ostream *os)
{
    *os << test.what;
}

// The documents on the disk, the job's workspace (through TMPDIR) in memory.
class CopiedPlacement : public testing::TestWithParam<PlacementCase>
{
protected:
    void SetUp() override
    {
        if (!m_memory.isValid())
            GTEST_SKIP() << "no /dev/shm here: the workspace cannot go to another file system";
        ASSERT_TRUE(m_docs.isValid());
        if (deviceOf(m_memory.path()) == deviceOf(m_docs.path()))
            GTEST_SKIP() << "/dev/shm and " << m_docs.path().toStdString()
                         << " are one file system here: nothing would be copied";
    }

    QString doc(const QString &name) const { return m_docs.filePath(name); }

    // Made before TMPDIR points into memory.
    QTemporaryDir m_docs{QDir::tempPath() + QStringLiteral("/pagora-docs-XXXXXX")};
    QTemporaryDir m_memory{QStringLiteral("/dev/shm/pagora-test-XXXXXX")};
    ScopedVariable m_tmpdir{"TMPDIR", QFile::encodeName(m_memory.path())};
};

} // namespace

// The copy goes on when nobody stops it, and replaces the older PDF whole;
// a cancel while it runs, or even once the complete copy stands beside the
// older PDF, stops it: the job is cancelled, the older PDF keeps its bytes
// and no staged copy is left beside it. Either way of staging the copy.
TEST_P(CopiedPlacement, ACancelKeepsTheOlderPdf)
{
    const PlacementCase test = GetParam();
    const QString ghostscript = doc(QStringLiteral("gs"));
    TestFiles::writeScript(ghostscript, kBigPdfGhostscript);
    QFile::copy(TestFiles::fixture(QStringLiteral("hello.ps")), doc(QStringLiteral("x.ps")));
    writeBytes(doc(QStringLiteral("x.pdf")), kOlderPdf);
    // The folder's entries, hidden ones too, in the order of their names.
    const auto entries = [this] {
        return QDir(m_docs.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name)
            .join(u' ')
            .toStdString();
    };

    auto *job = new ConversionJob(ghostscript, doc(QStringLiteral("x.ps")),
                                  doc(QStringLiteral("x.pdf")), nullptr);
    ConversionJob::State stateAtCancel = ConversionJob::State::Idle;
    const auto cancel = [&stateAtCancel, job] {
        stateAtCancel = job->state();
        job->cancel();
    };
    auto folder = std::make_shared<OutputFolder>();
    ASSERT_TRUE(folder->open(m_docs.path()));
    folder->setStaging(test.staging);
    // Told on the copying thread, which waits here until the job has heard
    // the cancel: the copy has its hidden name, not yet the older PDF's.
    std::string entriesWhenStaged;
    folder->setStagedCallback([&, job] {
        entriesWhenStaged = entries();
        if (test.cancelAt == CancelAt::WhenStaged)
            QMetaObject::invokeMethod(job, cancel, Qt::BlockingQueuedConnection);
    });
    // Told on the copying thread once the first block is written, which
    // waits here until the job has heard the cancel: the rest is to come.
    folder->setCopyingCallback([&, job] {
        if (test.cancelAt == CancelAt::DuringTheCopy)
            QMetaObject::invokeMethod(job, cancel, Qt::BlockingQueuedConnection);
    });
    job->setOutputFolder(folder);
    job->start();
    const ConversionJob::Outcome outcome = JobTestSupport::waitForJob(job);

    EXPECT_EQ(entries(), "gs x.pdf x.ps");
    if (test.cancelAt != CancelAt::DuringTheCopy) {
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\.x\\.pdf\\.[0-9a-f]{16} gs x\\.pdf x\\.ps$"))
                .match(QString::fromStdString(entriesWhenStaged))
                .hasMatch())
            << entriesWhenStaged;
    }
    if (test.cancelAt == CancelAt::Never) {
        EXPECT_EQ(outcome, ConversionJob::Outcome::Converted);
        EXPECT_TRUE(readBytes(doc(QStringLiteral("x.pdf"))) == bigPdf());
    } else {
        EXPECT_EQ(stateAtCancel, ConversionJob::State::Placing);
        EXPECT_EQ(outcome, ConversionJob::Outcome::Cancelled);
        EXPECT_EQ(readBytes(doc(QStringLiteral("x.pdf"))), kOlderPdf);
    }
}

INSTANTIATE_TEST_SUITE_P(
    StagingAndCancel, CopiedPlacement,
    testing::Values(
        PlacementCase{"unnamed, left to finish", OutputFolder::Staging::UnnamedWherePossible,
                      CancelAt::Never},
        PlacementCase{"unnamed, cancelled during the copy",
                      OutputFolder::Staging::UnnamedWherePossible, CancelAt::DuringTheCopy},
        PlacementCase{"unnamed, cancelled when staged", OutputFolder::Staging::UnnamedWherePossible,
                      CancelAt::WhenStaged},
        PlacementCase{"named, left to finish", OutputFolder::Staging::Named, CancelAt::Never},
        PlacementCase{"named, cancelled during the copy", OutputFolder::Staging::Named,
                      CancelAt::DuringTheCopy},
        PlacementCase{"named, cancelled when staged", OutputFolder::Staging::Named,
                      CancelAt::WhenStaged}),
    [](const testing::TestParamInfo<PlacementCase> &info) {
        std::string name;
        for (const QString &word :
             QString::fromLatin1(info.param.what)
                 .split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts))
            name += (word.left(1).toUpper() + word.mid(1)).toStdString();
        return name;
    });
