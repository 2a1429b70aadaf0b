#include "convert/watch/WatchedFolder.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray page(const QByteArray &text)
{
    return "/Helvetica findfont 12 scalefont setfont 72 720 moveto (" + text + ") show showpage\n";
}

QByteArray document(int pages)
{
    QByteArray bytes = "%!PS\n";
    for (int i = 1; i <= pages; ++i)
        bytes += page("page " + QByteArray::number(i));
    return bytes;
}

// A watched folder W with real inotify and a real Ghostscript.
class WatchedFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_gs = TestFiles::realGhostscript();
        ASSERT_FALSE(m_gs.isEmpty()) << "gs is needed";
        ASSERT_TRUE(QDir().mkpath(in()));
    }

    void start(WatchOptions options = {})
    {
        options.settleMs = 300;
        m_folder = std::make_unique<WatchedFolder>(m_gs, m_dir.path(), options);
        QObject::connect(m_folder.get(), &WatchedFolder::fileDone,
                         [this](const WatchedFile &file) { m_done << file; });
        QString error;
        ASSERT_TRUE(m_folder->start(&error)) << error.toStdString();
    }

    // Lets the event loop run until count files are done, then a little
    // longer, to see that none is done twice.
    void waitFor(qsizetype count, int milliseconds = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_done.size() < count && clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const qint64 doneAt = clock.elapsed();
        while (clock.elapsed() < doneAt + 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QString in(const QString &name = {}) const { return subfolder(QStringLiteral("In"), name); }
    QString out(const QString &name = {}) const { return subfolder(QStringLiteral("Out"), name); }
    QString errors(const QString &name = {}) const
    {
        return subfolder(QStringLiteral("Errors"), name);
    }
    QString subfolder(const QString &folder, const QString &name) const
    {
        return m_dir.filePath(name.isEmpty() ? folder : folder + QLatin1Char('/') + name);
    }
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                          QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    QStringList converted() const
    {
        QStringList names;
        for (const WatchedFile &file : m_done)
            if (file.converted)
                names << file.output;
        names.sort();
        return names;
    }

    QString m_gs;
    QTemporaryDir m_dir;
    std::unique_ptr<WatchedFolder> m_folder;
    QList<WatchedFile> m_done;
};

// What was there before watching began and a corpus copied in at once: each
// converted once, its PDF and then its input in Out, In left empty.
TEST_F(WatchedFolderTest, FilesPresentAtStartAndACorpusCopiedAtOnceAreEachConvertedOnce)
{
    TestFiles::writeBytes(in(QStringLiteral("early1.ps")), document(1));
    TestFiles::writeBytes(in(QStringLiteral("early2.ps")), document(2));
    start();
    QTemporaryDir corpus;
    for (int i = 1; i <= 4; ++i)
        TestFiles::writeBytes(corpus.filePath(QStringLiteral("doc%1.ps").arg(i)), document(i));
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("cp '%1'/* '%2'/").arg(corpus.path(), in())}),
              0);
    waitFor(6);
    EXPECT_EQ(converted(), (QStringList{"Out/doc1.pdf", "Out/doc2.pdf", "Out/doc3.pdf",
                                        "Out/doc4.pdf", "Out/early1.pdf", "Out/early2.pdf"}));
    EXPECT_EQ(m_done.size(), 6);
    EXPECT_EQ(entries(in()), QStringList());
    EXPECT_EQ(entries(errors()), QStringList());
    EXPECT_EQ(TestFiles::pdfPageCount(out(QStringLiteral("doc3.pdf"))), 3);
    EXPECT_EQ(TestFiles::readBytes(out(QStringLiteral("doc4.ps"))), document(4));
    for (const WatchedFile &file : std::as_const(m_done))
        EXPECT_EQ(file.notes, QStringList()) << file.input.toStdString();
}

// A PDF that lacks something of its document is converted, and its result
// says what: here, text set in bitmap fonts.
TEST_F(WatchedFolderTest, WhatAPdfLacksOfItsDocumentIsToldWithItsResult)
{
    start();
    QFile::copy(TestFiles::fixture(QStringLiteral("documents/latex-bitmap-fonts.ps")),
                in(QStringLiteral("bitmap.ps")));
    waitFor(1);
    ASSERT_EQ(m_done.size(), 1);
    EXPECT_TRUE(m_done.first().converted) << m_done.first().reason.toStdString();
    EXPECT_EQ(m_done.first().notes,
              QStringList{"Der Text ist in Bitmap-Schriften gesetzt (unscharf, nicht durchsuchbar)."});
}

// Written page by page through one descriptor, with pauses longer than the
// settle time: converted once, whole.
TEST_F(WatchedFolderTest, AFileWrittenSlowlyIsConvertedOnceWhole)
{
    start();
    QProcess writer;
    QString script = QStringLiteral("exec 3>'%1'; printf '%%%%!PS\\n' >&3; ")
                         .arg(in(QStringLiteral("slow.ps")));
    for (int i = 1; i <= 3; ++i)
        script += QStringLiteral("printf '%1' >&3; sleep 1; ").arg(QString::fromLatin1(page("p")));
    writer.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script + "exec 3>&-"});
    waitFor(1);
    writer.waitForFinished(10000);
    ASSERT_EQ(m_done.size(), 1);
    EXPECT_TRUE(m_done.first().converted) << m_done.first().reason.toStdString();
    EXPECT_EQ(TestFiles::pdfPageCount(out(QStringLiteral("slow.pdf"))), 3);
}

// A broken document, a text file, and entries that are no files: each in
// Errors with its log. The link's target, a PostScript file outside, is
// never converted; the FIFO is never opened, or the test would hang.
TEST_F(WatchedFolderTest, WhatCannotBeConvertedGoesToErrorsWithItsLog)
{
    QTemporaryDir outside;
    TestFiles::writeBytes(outside.filePath(QStringLiteral("private.ps")), document(1));
    start();
    TestFiles::writeBytes(in(QStringLiteral("broken.ps")), "%!PS\nthisoperatordoesnotexist\n");
    TestFiles::writeBytes(in(QStringLiteral("notes.txt")), "plain text\n");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath(QStringLiteral("private.ps"))),
                        QFile::encodeName(in(QStringLiteral("link.ps")))),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(in(QStringLiteral("pipe.ps"))), 0600), 0);
    ASSERT_TRUE(QDir(in()).mkdir(QStringLiteral("folder.ps")));
    waitFor(5);
    EXPECT_EQ(m_done.size(), 5);
    EXPECT_EQ(converted(), QStringList());
    EXPECT_EQ(entries(out()), QStringList());
    EXPECT_EQ(entries(in()), QStringList());
    EXPECT_EQ(entries(errors()),
              (QStringList{"broken.ps", "broken.ps.log", "folder.ps", "folder.ps.log", "link.ps",
                           "link.ps.log", "notes.txt", "notes.txt.log", "pipe.ps",
                           "pipe.ps.log"}));
    const QByteArray broken = TestFiles::readBytes(errors(QStringLiteral("broken.ps.log")));
    EXPECT_TRUE(broken.startsWith("Error: /undefined in thisoperatordoesnotexist\n"))
        << broken.constData();
    EXPECT_EQ(broken.split('\n').value(2), "") << "the reason, the time, then the transcript";
    EXPECT_TRUE(broken.contains("GPL Ghostscript")) << "the transcript follows the reason";
    // The reason, then when it was set aside (local time with its offset).
    const QList<QByteArray> notes =
        TestFiles::readBytes(errors(QStringLiteral("notes.txt.log"))).split('\n');
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes.at(0), "Die Datei ist keine PostScript-Datei (.ps oder .eps).");
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                                       "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$"))
                    .match(QString::fromLatin1(notes.at(1)))
                    .hasMatch())
        << notes.at(1).constData();
    EXPECT_EQ(notes.at(2), "");
    EXPECT_TRUE(TestFiles::readBytes(errors(QStringLiteral("link.ps.log")))
                    .startsWith("Der Eintrag wird nicht geöffnet: Es ist ein symbolischer Link"));
    EXPECT_TRUE(QFileInfo(errors(QStringLiteral("link.ps"))).isSymLink());
}

// A second file of a name already converted gets a number; the first PDF
// and its input stay as they were. One with missing fonts never asks: it
// goes to Errors with the fonts named, and its PDF with it.
TEST_F(WatchedFolderTest, ASecondFileOfANameIsNumberedAndMissingFontsAreErrors)
{
    start();
    TestFiles::writeBytes(in(QStringLiteral("x.ps")), document(1));
    waitFor(1);
    TestFiles::writeBytes(in(QStringLiteral("x.ps")), document(2));
    QFile::copy(TestFiles::fixture(QStringLiteral("missing-fonts/lucida_futura.ps")),
                in(QStringLiteral("fonts.ps")));
    waitFor(3);
    EXPECT_EQ(converted(), (QStringList{"Out/x (2).pdf", "Out/x.pdf"}));
    EXPECT_EQ(TestFiles::pdfPageCount(out(QStringLiteral("x.pdf"))), 1);
    EXPECT_EQ(TestFiles::pdfPageCount(out(QStringLiteral("x (2).pdf"))), 2);
    EXPECT_EQ(TestFiles::readBytes(out(QStringLiteral("x (2).ps"))), document(2));
    EXPECT_EQ(entries(out()), (QStringList{"x (2).pdf", "x (2).ps", "x.pdf", "x.ps"}));
    EXPECT_EQ(entries(errors()), (QStringList{"fonts.pdf", "fonts.ps", "fonts.ps.log"}));
    EXPECT_TRUE(TestFiles::readBytes(errors(QStringLiteral("fonts.ps.log")))
                    .startsWith("Fehlende Fonts: LucidaGrande"));
}


// What already lies in Out or Errors is never replaced, even where nothing
// beside it shows its name taken: an input in Out whose PDF was taken away,
// an input in Errors whose log was deleted. The newcomer is numbered, its
// PDF and its input under one number.
TEST_F(WatchedFolderTest, NothingAlreadyInOutOrErrorsIsReplaced)
{
    ASSERT_TRUE(QDir().mkpath(out()) && QDir().mkpath(errors()));
    TestFiles::writeBytes(out(QStringLiteral("x.ps")), "the earlier x\n");
    TestFiles::writeBytes(errors(QStringLiteral("y.ps")), "the earlier y\n");
    start();
    TestFiles::writeBytes(in(QStringLiteral("x.ps")), document(1));
    TestFiles::writeBytes(in(QStringLiteral("y.ps")), "%!PS\nthisoperatordoesnotexist\n");
    waitFor(2);
    ASSERT_EQ(m_done.size(), 2);
    EXPECT_EQ(TestFiles::readBytes(out(QStringLiteral("x.ps"))), "the earlier x\n");
    EXPECT_EQ(TestFiles::readBytes(errors(QStringLiteral("y.ps"))), "the earlier y\n");
    EXPECT_EQ(entries(out()), (QStringList{"x (2).pdf", "x (2).ps", "x.ps"}));
    EXPECT_EQ(TestFiles::readBytes(out(QStringLiteral("x (2).ps"))), document(1));
    EXPECT_EQ(entries(errors()), (QStringList{"y (2).ps", "y (2).ps.log", "y.ps"}));
}

// A page whose text says whose document it is.
QByteArray marked(const QByteArray &marker)
{
    return "%!PS\n" + page(marker);
}

QString pdfText(const QString &pdf)
{
    return QString::fromUtf8(
        TestFiles::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// W shared with a group (2775): another user of the group renames In and
// Out away and puts links to the owner's private folders in their place,
// then drops files into the folder that was In. The watcher says that W is
// not reachable and reads and replaces nothing through the links; once the
// owner has made In and Out again, it watches anew.
TEST_F(WatchedFolderTest, AnotherUserOfTheGroupSwapsInAndOutForLinksAndReachesNothing)
{
    if (!isRoot())
        GTEST_SKIP() << "a second user needs root (setpriv)";
    const QString w = m_dir.filePath(QStringLiteral("W"));
    const QString secret = m_dir.filePath(QStringLiteral("private"));
    const QString documents = m_dir.filePath(QStringLiteral("Documents"));
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    for (const QString &folder : {secret, documents})
        ASSERT_TRUE(QDir().mkpath(folder));
    TestFiles::writeBytes(secret + QStringLiteral("/taxes.ps"), marked("OWNERS TAXES"));
    TestFiles::writeBytes(documents + QStringLiteral("/report.pdf"), "the owner's report\n");
    for (const QString &folder : {secret, documents})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(secret + QStringLiteral("/taxes.ps")).constData(), 0600), 0);
    // The group's folder, and In, Out and Errors as the owner made them
    // with the group's umask 002.
    const auto share = [&w](const char *folder) {
        const QByteArray path = QFile::encodeName(w) + folder;
        return QDir().mkpath(QFile::decodeName(path)) && ::chown(path.constData(), 0, 65534) == 0 &&
               ::chmod(path.constData(), 02775) == 0;
    };
    for (const char *folder : {"", "/In", "/Out", "/Errors"})
        ASSERT_TRUE(share(folder));
    m_folder = std::make_unique<WatchedFolder>(
        m_gs, w, WatchOptions{PdfKind::Standard, MissingFontPolicy::Report, 0, 300, 300});
    QObject::connect(m_folder.get(), &WatchedFolder::fileDone,
                     [this](const WatchedFile &file) { m_done << file; });
    QString error;
    ASSERT_TRUE(m_folder->start(&error)) << error.toStdString();

    ASSERT_TRUE(TestFiles::runAsNobody(
        QStringLiteral("cd \"$1\" && mv In In.old && ln -s \"$2\" In && mv Out Out.old && "
                       "ln -s \"$3\" Out && printf '%s' \"$4\" > In.old/taxes.ps && "
                       "printf '%s' \"$4\" > In.old/report.ps"),
        {w, secret, documents, QString::fromLatin1(marked("OTHER USERS PAGE"))}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_folder->isReachable(); }, 60000));
    // The owner makes In and Out anew; the other user puts a file there.
    ASSERT_TRUE(QFile::remove(w + QStringLiteral("/In")) && QFile::remove(w + QStringLiteral("/Out")));
    ASSERT_TRUE(share("/In") && share("/Out"));
    ASSERT_TRUE(TestFiles::runAsNobody(QStringLiteral("printf '%s' \"$2\" > \"$1\"/In/report.ps"),
                                       {w, QString::fromLatin1(marked("OTHER USERS PAGE"))}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_folder->isReachable() && !m_done.isEmpty(); }, 60000));
    waitFor(1);

    ASSERT_EQ(m_done.size(), 1);
    EXPECT_TRUE(m_done.first().converted) << m_done.first().reason.toStdString();
    EXPECT_EQ(converted(), QStringList{"Out/report.pdf"});
    EXPECT_EQ(entries(secret), QStringList{"taxes.ps"});
    EXPECT_EQ(TestFiles::readBytes(secret + QStringLiteral("/taxes.ps")), marked("OWNERS TAXES"));
    EXPECT_EQ(entries(documents), QStringList{"report.pdf"});
    EXPECT_EQ(TestFiles::readBytes(documents + QStringLiteral("/report.pdf")),
              "the owner's report\n");
    EXPECT_EQ(entries(w + QStringLiteral("/In.old")), (QStringList{"report.ps", "taxes.ps"}));
    EXPECT_EQ(entries(w + QStringLiteral("/Out.old")), QStringList());
    EXPECT_EQ(entries(w + QStringLiteral("/Out")), (QStringList{"report.pdf", "report.ps"}));
    EXPECT_TRUE(pdfText(w + QStringLiteral("/Out/report.pdf"))
                    .contains(QStringLiteral("OTHER USERS PAGE")));
}

// W removed while it is watched (a share unmounted, a folder deleted): said
// once; when it is there again, it is watched anew and what comes is
// converted. It is not made again meanwhile.
TEST_F(WatchedFolderTest, AFolderRemovedAndMadeAgainIsWatchedAgain)
{
    const QString w = m_dir.filePath(QStringLiteral("Hot"));
    m_folder = std::make_unique<WatchedFolder>(
        m_gs, w, WatchOptions{PdfKind::Standard, MissingFontPolicy::Report, 0, 300, 300});
    QObject::connect(m_folder.get(), &WatchedFolder::fileDone,
                     [this](const WatchedFile &file) { m_done << file; });
    QList<bool> told;
    QObject::connect(m_folder.get(), &WatchedFolder::reachabilityChanged,
                     [&told](bool reachable) { told << reachable; });
    QString error;
    ASSERT_TRUE(m_folder->start(&error)) << error.toStdString();

    ASSERT_TRUE(QDir(w).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 60000));
    EXPECT_FALSE(QFileInfo::exists(w));
    ASSERT_TRUE(QDir().mkpath(w + QStringLiteral("/In")));
    TestFiles::writeBytes(w + QStringLiteral("/In/back.ps"), document(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_done.isEmpty(); }, 60000));
    EXPECT_EQ(told, (QList<bool>{false, true}));
    EXPECT_TRUE(m_done.first().converted) << m_done.first().reason.toStdString();
    EXPECT_EQ(TestFiles::pdfPageCount(w + QStringLiteral("/Out/back.pdf")), 1);
}

// In a folder where everyone may make entries (1777, as /tmp), In and Out
// made by another user beforehand would stay theirs to swap: refused, with
// the reason.
TEST_F(WatchedFolderTest, InAStickyFolderSubfoldersOfAnotherUserAreRefused)
{
    if (!isRoot())
        GTEST_SKIP() << "a second user needs root (setpriv)";
    const QString w = m_dir.filePath(QStringLiteral("Shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(w));
    ASSERT_EQ(::chmod(QFile::encodeName(w).constData(), 01777), 0);
    ASSERT_TRUE(TestFiles::runAsNobody(QStringLiteral("mkdir \"$1\"/In \"$1\"/Out"), {w}));

    WatchedFolder folder(m_gs, w);
    QString error;
    EXPECT_FALSE(folder.start(&error));
    EXPECT_TRUE(error.contains(w + QStringLiteral("/In"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("anderen Benutzer"))) << error.toStdString();
}

// A folder is made, but never its missing parents: a share that is not
// mounted must not turn into folders on the local disk.
TEST_F(WatchedFolderTest, WithoutItsParentTheFolderIsNotMade)
{
    const QString w = m_dir.filePath(QStringLiteral("Team/Hot"));
    WatchedFolder folder(m_gs, w);
    QString error;
    EXPECT_FALSE(folder.start(&error));
    EXPECT_TRUE(error.contains(w)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("Team"))));
}

// Names the folder holds as bytes: one that is no UTF-8, there before the
// start, is converted under its own bytes; one too long for its PDF or log
// goes to Errors at once, saying so, under a log name that fits.
TEST_F(WatchedFolderTest, NamesAreTakenAsTheirBytesAndOneTooLongIsSetAside)
{
    // Qt's own names would turn the byte into U+FFFD: written by its bytes.
    const QByteArray latin1 = QFile::encodeName(in()) + "/caf\xe9.ps";
    const int file = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, document(1).constData(), size_t(document(1).size())),
              ssize_t(document(1).size()));
    ::close(file);
    start();
    const QString longName = QString(252, QLatin1Char('n')) + QStringLiteral(".ps");
    TestFiles::writeBytes(in(longName), document(1));
    waitFor(2);

    ASSERT_EQ(m_done.size(), 2);
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(out()) + "/caf\xe9.pdf", &st), 0);
    EXPECT_EQ(::stat(QFile::encodeName(out()) + "/caf\xe9.ps", &st), 0);
    const QStringList errorsNow = entries(errors());
    ASSERT_EQ(errorsNow.size(), 2);
    EXPECT_TRUE(errorsNow.contains(longName));
    for (const WatchedFile &file : std::as_const(m_done)) {
        if (!file.converted) {
            EXPECT_EQ(file.reason, QStringLiteral("Der Name ist zu lang für die PDF-Datei oder "
                                                  "das Protokoll daneben."));
            EXPECT_TRUE(file.log.endsWith(QStringLiteral(".log")));
            EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(file.log))) << file.log.toStdString();
        }
    }
    EXPECT_EQ(entries(in()), QStringList());
}

// A name that failed once, put into In again corrected, is converted.
TEST_F(WatchedFolderTest, ANameFiledAgainAfterAFailureIsConverted)
{
    start();
    TestFiles::writeBytes(in(QStringLiteral("x.ps")), "%!PS\nthisoperatordoesnotexist\n");
    waitFor(1);
    TestFiles::writeBytes(in(QStringLiteral("x.ps")), document(2));
    waitFor(2);
    ASSERT_EQ(m_done.size(), 2);
    EXPECT_FALSE(m_done.at(0).converted);
    EXPECT_TRUE(m_done.at(1).converted) << m_done.at(1).reason.toStdString();
    EXPECT_EQ(TestFiles::pdfPageCount(out(QStringLiteral("x.pdf"))), 2);
    EXPECT_EQ(entries(in()), QStringList());
}

// The input leaves In when it is claimed: a file of its name put into In
// while it converts is a new file, converted on its own, and each PDF lies
// beside its own input.
TEST_F(WatchedFolderTest, AFileReplacedWhileItConvertsIsANewFile)
{
    const QString slow = m_dir.filePath(QStringLiteral("slow-gs"));
    const QString started = m_dir.filePath(QStringLiteral("started"));
    TestFiles::writeScript(slow, QStringLiteral("echo >> '%1'; sleep 2; exec '%2' \"$@\"\n")
                                     .arg(started, m_gs)
                                     .toUtf8());
    m_gs = slow;
    start();
    TestFiles::writeBytes(in(QStringLiteral("x.ps")), document(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 60000));
    EXPECT_EQ(entries(in()), QStringList());
    TestFiles::writeBytes(in(QStringLiteral("x.ps")), document(2));
    waitFor(2);
    ASSERT_EQ(m_done.size(), 2);
    EXPECT_EQ(converted(), (QStringList{"Out/x (2).pdf", "Out/x.pdf"}));
    EXPECT_EQ(TestFiles::pdfPageCount(out(QStringLiteral("x.pdf"))), 1);
    EXPECT_EQ(TestFiles::readBytes(out(QStringLiteral("x.ps"))), document(1));
    EXPECT_EQ(TestFiles::pdfPageCount(out(QStringLiteral("x (2).pdf"))), 2);
    EXPECT_EQ(TestFiles::readBytes(out(QStringLiteral("x (2).ps"))), document(2));
}

// Ghostscript ended by a signal from outside (a stop of the whole service
// reaching it first) is no failure of the document: the input goes back to
// In and is tried once more; stopped again, it goes to Errors.
TEST_F(WatchedFolderTest, GhostscriptSignalledFromOutsideIsTriedOnceMore)
{
    const QString runs = m_dir.filePath(QStringLiteral("runs"));
    const QString flaky = m_dir.filePath(QStringLiteral("flaky-gs"));
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "signalled every time" : "signalled once");
        QFile::remove(runs);
        m_done.clear();
        TestFiles::writeScript(
            flaky, QStringLiteral("echo run >> '%1'\n"
                                  "if %2 [ \"$(wc -l < '%1')\" -eq 1 ]; then kill -TERM $$; fi\n"
                                  "exec '%3' \"$@\"\n")
                       .arg(runs, always ? QStringLiteral("true ||") : QString(), m_gs)
                       .toUtf8());
        const QString realGhostscript = m_gs;
        m_gs = flaky;
        start();
        m_gs = realGhostscript;
        const QString name = always ? QStringLiteral("b.ps") : QStringLiteral("a.ps");
        TestFiles::writeBytes(in(name), document(1));
        waitFor(1);
        ASSERT_EQ(m_done.size(), 1);
        EXPECT_EQ(TestFiles::readBytes(runs).count('\n'), 2);
        EXPECT_EQ(m_done.first().converted, !always) << m_done.first().reason.toStdString();
        EXPECT_EQ(entries(in()), QStringList());
        m_folder.reset();
    }
}

// Two watchers on one folder, as two machines that share it: a flood of
// files is converted, each file once, by both (each claims a file only when
// one of its jobs is free for it), and neither says a file failed.
TEST_F(WatchedFolderTest, TwoWatchersOnOneFolderConvertEachFileOnce)
{
    start();
    WatchedFolder second(m_gs, m_dir.path(), WatchOptions{PdfKind::Standard,
                                                          MissingFontPolicy::Report, 0, 300, 0});
    int bySecond = 0;
    QObject::connect(&second, &WatchedFolder::fileDone, [this, &bySecond](const WatchedFile &file) {
        m_done << file;
        ++bySecond;
    });
    QString error;
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    QTemporaryDir corpus;
    constexpr int kFiles = 40;
    for (int i = 1; i <= kFiles; ++i)
        TestFiles::writeBytes(corpus.filePath(QStringLiteral("doc%1.ps").arg(i)), document(1));
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("mv '%1'/* '%2'/").arg(corpus.path(), in())}),
              0);
    waitFor(kFiles);
    EXPECT_EQ(m_done.size(), kFiles);
    EXPECT_EQ(converted().size(), kFiles);
    EXPECT_GT(bySecond, 0);
    EXPECT_LT(bySecond, kFiles);
    EXPECT_EQ(entries(out()).size(), 2 * kFiles);
    EXPECT_EQ(entries(errors()), QStringList());
    EXPECT_EQ(entries(in()), QStringList());
}

// A share that other machines write: a FUSE mount (bindfs) written
// beneath, where inotify on the mount sees nothing, as on an NFS or SMB
// share. The watcher reads In again at its interval and converts the file.
TEST_F(WatchedFolderTest, AShareWrittenByAnotherMachineIsReadAgainAtAnInterval)
{
    if (!isRoot() || QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
        GTEST_SKIP() << "a FUSE mount needs bindfs and root";
    const QString beneath = m_dir.filePath(QStringLiteral("server"));
    const QString mount = m_dir.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(beneath + QStringLiteral("/Hot")) && QDir().mkpath(mount));
    if (QProcess::execute(QStringLiteral("bindfs"), {beneath, mount}) != 0)
        GTEST_SKIP() << "bindfs cannot mount here (no /dev/fuse?)";
    struct Unmount {
        QString mount;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mount}); }
    } unmount{mount};

    {
        WatchedFolder folder(m_gs, mount + QStringLiteral("/Hot"),
                             WatchOptions{PdfKind::Standard, MissingFontPolicy::Report, 0, 300, 0});
        QObject::connect(&folder, &WatchedFolder::fileDone,
                         [this](const WatchedFile &file) { m_done << file; });
        QString error;
        ASSERT_TRUE(folder.start(&error)) << error.toStdString();
        // Written where the other machine writes: beneath the mount.
        TestFiles::writeBytes(beneath + QStringLiteral("/Hot/In/remote.ps"), document(2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_done.isEmpty(); }, 60000));
        EXPECT_TRUE(m_done.first().converted) << m_done.first().reason.toStdString();
    }
    EXPECT_EQ(TestFiles::pdfPageCount(beneath + QStringLiteral("/Hot/Out/remote.pdf")), 2);
}

} // namespace
