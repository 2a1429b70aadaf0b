/*
 * Runs PostScript-to-PDF conversions end to end and checks what the user is told and what is left
 * on disk. Each test of the Conversion fixture writes its inputs into its own documents folder and
 * points TMPDIR at its own temporary folder. It then calls convert, which hands the job to
 * JobTestSupport::convertToEnd with a ScriptedPresenter that records each dialog shown. Tests read
 * the single dialog's message and explanation, count PDF pages, compare older outputs byte for
 * byte and list what remains in both folders. Several tests pass a small shell script as the
 * Ghostscript program, to see what the process was given and how its failures are reported.
 */
#include "convert/queue/DropIntake.h"
#include "convert/job/GhostscriptConversion.h"
#include "convert/job/GhostscriptArguments.h"

#include "JobTestSupport.h"
#include "ScriptedPresenter.h"
#include "ScopedVariable.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestFiles::readBytes;
using TestFiles::writeBytes;

namespace {

// Headings the explanation starts with: after success the PDF's path follows, after a failure
// Ghostscript's transcript, so an empty transcript leaves kFailureHead alone.
const QString kSuccessHead = QStringLiteral("Die PDF-Datei wurde erstellt:\n");
const QString kFailureHead = QStringLiteral("Ausgabe:\n");

// Every conversion test gets its own folder for documents and its own
// temporary location, so leftovers of a run can be seen.
class Conversion : public testing::Test
{
protected:
    // Without a real gs every test of the fixture fails here; TMPDIR is saved before it is pointed
    // at m_tmp so TearDown can put the earlier value back.
    void SetUp() override
    {
        ASSERT_FALSE(TestFiles::realGhostscript().isEmpty()) << "gs is needed";
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toUtf8());
    }
    void TearDown() override { qputenv("TMPDIR", m_savedTmp); }

    // Absolute path of a name inside this test's documents folder.
    QString doc(const QString &name) const { return m_docs.filePath(name); }

    // Runs one conversion to its end with the dialogs recorded in m_dialogs; timeoutMs and gs
    // default to 30 seconds and the installed Ghostscript, and single tests lower the one or
    // replace the other.
    void convert(const QString &input, const QString &output, int timeoutMs = 30000,
                 const QString &gs = TestFiles::realGhostscript())
    {
        JobTestSupport::convertToEnd(gs, input, output, m_dialogs, timeoutMs);
    }

    // Nothing but the named files is left in the documents folder, and no run
    // folder is left in the temporary location.
    void expectNoLeftovers(const QStringList &expected, const QString &folder = {}) const
    {
        // An empty folder argument means the documents folder; hidden entries count as well, so a
        // stray dot file fails the comparison.
        QDir dir(folder.isEmpty() ? m_docs.path() : folder);
        QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList want = expected;
        // Both lists are sorted so the directory's listing order does not matter.
        names.sort();
        want.sort();
        EXPECT_EQ(names, want);
        // Only folders directly under m_tmp are looked at, and each must be empty; an empty folder
        // left behind still passes.
        const QStringList privateFolders =
            QDir(m_tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : privateFolders)
            EXPECT_TRUE(QDir(m_tmp.filePath(name)).isEmpty()) << name.toStdString();
    }

    // Records a failure unless exactly one dialog was shown, then hands back the first.
    const MessageDialog &onlyDialog() const
    {
        EXPECT_EQ(m_dialogs.shown.size(), 1);
        return m_dialogs.shown.first();
    }

    // Both temporary folders are removed with the fixture, after TearDown has restored TMPDIR.
    QTemporaryDir m_docs;
    QTemporaryDir m_tmp;
    QByteArray m_savedTmp;
    ScriptedPresenter m_dialogs;
};

} // namespace

// Pins the exact vector: options first, then the font path with the home folder's fonts. The
// output follows with its % doubled, since Ghostscript reads % in -sOutputFile as a page-number
// format, then the prologue, and the input comes last. Spaces stay inside single arguments because
// no shell splits them.
TEST_F(Conversion, GhostscriptArgumentVector)
{
    const QStringList arguments = GhostscriptArguments(
        QStringLiteral("/in put.ps"), QStringLiteral("/out/100%.pdf"), QStringLiteral("/p/pro log.ps"));
    EXPECT_EQ(arguments,
              (QStringList{"-dBATCH", "-dNOPAUSE", "-dSAFER", "-dALLOWPSTRANSPARENCY",
                           "-sDEVICE=pdfwrite",
                           "-sFONTPATH=/System/Library/Fonts:/Library/Fonts:" + QDir::homePath() +
                               "/Library/Fonts",
                           "-sOutputFile=/out/100%%.pdf", "/p/pro log.ps", "/in put.ps"}));
    // With an empty prologue nothing takes its place, and the input is still the last argument.
    EXPECT_EQ(GhostscriptArguments(QStringLiteral("/a.ps"), QStringLiteral("/a.pdf"), QString()).last(),
              QStringLiteral("/a.ps"));
}

// Each parameter serves both as a folder name and as the input's base name.
class ConversionOfAwkwardNames : public Conversion,
                                 public testing::WithParamInterface<const char *> {};

TEST_P(ConversionOfAwkwardNames, PdfIsWrittenNextToTheInput)
{
    const QString name = QString::fromUtf8(GetParam());
    const QString folder = doc(name);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString input = folder + QLatin1Char('/') + name + QStringLiteral(".ps");
    const QString output = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    ASSERT_TRUE(QFile::copy(TestFiles::fixture(QStringLiteral("hello.ps")), input));

    // A presenter of its own, since dropToEnd goes through the drop intake rather than through
    // convert.
    ScriptedPresenter dialogs;
    JobTestSupport::dropToEnd({input}, dialogs);

    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("Erfolg!"));
    EXPECT_EQ(dialogs.shown[0].iconType, MessageDialog::Icon::Note);
    // The explanation is the heading and the output path and nothing more, so the name came
    // through unchanged and no note was added.
    EXPECT_EQ(dialogs.shown[0].explanation, kSuccessHead + output);
    // hello.ps has two pages, and both must reach the PDF.
    EXPECT_EQ(TestFiles::pdfPageCount(output), 2);
    expectNoLeftovers({name + ".ps", name + ".pdf"}, folder);
    // The relative path is looked up in the process's working folder, where the $(touch pwned) and
    // backtick names would have left a file had a shell run them.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
}

// Names with spaces, both kinds of quote, shell substitutions, a backslash, non-ASCII letters,
// printf-style percents, a leading dash that reads like a Ghostscript option, and a pipe sign.
INSTANTIATE_TEST_SUITE_P(Names, ConversionOfAwkwardNames,
                         testing::Values("plain", "mit Leerzeichen", "quote\"d 'single'",
                                         "dollar$(touch pwned)", "back`touch pwned`tick",
                                         "back\\slash", "Grüße Ärger", "percent%d%s",
                                         "-dNOSAFER", "|pipe"));

TEST_F(Conversion, LargerGeneratedDocumentKeepsItsPages)
{
    // A manual page of our own, typeset by groff: many pages, real fonts.
    QByteArray roff = ".TH PAGORA 1\n.SH NAME\npagora \\- PostScript nach PDF\n";
    // 40 sections of 6 paragraphs each, 240 paragraphs in all, give groff enough text for many
    // pages.
    for (int section = 1; section <= 40; ++section) {
        roff += ".SH ABSCHNITT " + QByteArray::number(section) + "\n";
        for (int paragraph = 0; paragraph < 6; ++paragraph)
            roff += ".PP\nDer Text dieses Absatzes f\\(:ullt die Seite mit \\fBfetten\\fP und "
                    "\\fIkursiven\\fP W\\(:ortern, damit groff viele Seiten setzt.\n";
    }
    writeBytes(doc(QStringLiteral("pagora.1")), roff);
    // groff's output is the PostScript the conversion starts from; an empty result means groff is
    // missing or failed.
    const QByteArray ps = TestFiles::runTool(
        QStringLiteral("groff"), {QStringLiteral("-Tps"), QStringLiteral("-man"), doc(QStringLiteral("pagora.1"))});
    ASSERT_FALSE(ps.isEmpty()) << "groff -Tps failed";
    // Takes the text after the first "%%Pages: " up to the end of its line, so "%%Pages: 9" gives
    // 9; text such as (atend) gives 0 and fails the next assertion.
    const int pages =
        QString::fromLatin1(ps).section(QStringLiteral("%%Pages: "), 1).section('\n', 0, 0).toInt();
    ASSERT_GT(pages, 5);
    writeBytes(doc(QStringLiteral("pagora.ps")), ps);

    convert(doc(QStringLiteral("pagora.ps")), doc(QStringLiteral("pagora.pdf")));
    EXPECT_EQ(onlyDialog().message, QStringLiteral("Erfolg!"));
    // Every page groff counted must come out of the conversion.
    EXPECT_EQ(TestFiles::pdfPageCount(doc(QStringLiteral("pagora.pdf"))), pages);
    const QByteArray text = TestFiles::runTool(QStringLiteral("pdftotext"),
                                               {doc(QStringLiteral("pagora.pdf")), QStringLiteral("-")});
    // The last section's heading in the extracted text shows that the document's end was converted
    // too.
    EXPECT_TRUE(text.contains("ABSCHNITT 40"));
}

TEST_F(Conversion, HostileDocumentCannotRunCommandsNorTouchFilesOutside)
{
    // planted is what the pipe, the write and the rename try to create; beside.txt is what the
    // delete and the rename aim at.
    const QString planted = doc(QStringLiteral("planted"));
    const QString beside = doc(QStringLiteral("beside.txt"));
    writeBytes(beside, "keep me");
    // Each attempt is caught inside the document, which then draws its page.
    const QString ps = QStringLiteral(
        "%!PS\n"
        "{ (%pipe%touch %1) (w) file closefile } stopped pop\n"
        "{ (%1) (w) file dup (x) writestring closefile } stopped pop\n"
        "{ (%2) deletefile } stopped pop\n"
        "{ (%2) (%1) renamefile } stopped pop\n"
        "/Helvetica findfont 20 scalefont setfont 72 720 moveto (still here) show showpage\n")
                           .arg(planted, beside);
    writeBytes(doc(QStringLiteral("attack.ps")), ps.toUtf8());

    // Success is expected: each attempt's error is swallowed by stopped pop, so the page is still
    // drawn and the run ends normally.
    convert(doc(QStringLiteral("attack.ps")), doc(QStringLiteral("attack.pdf")));
    EXPECT_EQ(onlyDialog().message, QStringLiteral("Erfolg!"));
    // Neither the pipe, the write nor the rename created planted, and beside.txt was neither
    // deleted nor changed.
    EXPECT_FALSE(QFileInfo::exists(planted));
    EXPECT_EQ(readBytes(beside), QByteArray("keep me"));
    EXPECT_EQ(TestFiles::pdfPageCount(doc(QStringLiteral("attack.pdf"))), 1);
    expectNoLeftovers({"attack.ps", "attack.pdf", "beside.txt"});
}

// One way for a conversion to fail, set up by prepare before the run.
struct FailureCase {
    const char *name;
    void (*prepare)(const QString &input); // makes the input at this path
    // How the explanation begins: Ghostscript's output under its heading, or
    // our sentence alone where Ghostscript never ran.
    const char *head;
};

// Every parameter runs against an older x.pdf that must survive the failure.
class ConversionFailure : public Conversion, public testing::WithParamInterface<FailureCase> {};

TEST_P(ConversionFailure, ShowsTheOutputAndKeepsTheOlderPdf)
{
    const QString input = doc(QStringLiteral("x.ps"));
    const QString output = doc(QStringLiteral("x.pdf"));
    // x.pdf already holds older bytes, so a failed run must neither replace nor truncate it.
    GetParam().prepare(input);
    writeBytes(output, "%PDF older, precious");

    convert(input, output);
    const MessageDialog &dialog = onlyDialog();
    EXPECT_EQ(dialog.message, QStringLiteral("Fehler bei der Konvertierung!"));
    EXPECT_EQ(dialog.iconType, MessageDialog::Icon::Stop);
    const QString head = QString::fromUtf8(GetParam().head);
    // The heading shows where it failed: "Ausgabe:\n" where Ghostscript ran and printed, the
    // cannot-open sentence where the input was refused first.
    EXPECT_TRUE(dialog.explanation.startsWith(head)) << dialog.explanation.toStdString();
    EXPECT_GT(dialog.explanation.size(), head.size()); // it says why
    EXPECT_EQ(readBytes(output), QByteArray("%PDF older, precious"));
    // MissingInput leaves no x.ps, so only x.pdf is expected; FolderNamedPs keeps x.ps as a
    // folder, which exists and is listed.
    expectNoLeftovers(QFileInfo::exists(input) ? QStringList{"x.ps", "x.pdf"} : QStringList{"x.pdf"});
}

// The last argument names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionFailure,
    testing::Values(FailureCase{"PostScriptError",
                                [](const QString &in) {
                                    QFile::copy(TestFiles::fixture("error.ps"), in);
                                },
                                "Ausgabe:\n"},
                    FailureCase{"NotPostScript",
                                [](const QString &in) {
                                    QFile::copy(TestFiles::fixture("not_postscript.ps"), in);
                                },
                                "Ausgabe:\n"},
                    FailureCase{"FolderNamedPs", [](const QString &in) { QDir().mkpath(in); },
                                "Die Eingabedatei kann nicht ge\u00f6ffnet werden: "},
                    FailureCase{"MissingInput", [](const QString &) {},
                                "Die Eingabedatei kann nicht ge\u00f6ffnet werden: "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Conversion, UnwritableOutputFolderFailsWithoutTouchingAnything)
{
    const QString input = doc(QStringLiteral("x.ps"));
    QFile::copy(TestFiles::fixture(QStringLiteral("hello.ps")), input);
    writeBytes(doc(QStringLiteral("x.pdf")), "older");
    // The documents folder is read-only while readOnly lives; where that cannot be arranged the
    // test is skipped rather than failed.
    TestFiles::ReadOnlyFolder readOnly(m_docs.path());
    if (!readOnly.active())
        GTEST_SKIP() << "cannot make a read-only folder here";

    // The folder refuses the new file, so the sentence for an uncreatable PDF comes first and the
    // older x.pdf keeps its bytes.
    convert(input, doc(QStringLiteral("x.pdf")));
    EXPECT_EQ(onlyDialog().message, QStringLiteral("Fehler bei der Konvertierung!"));
    EXPECT_TRUE(onlyDialog().explanation.startsWith(
        QStringLiteral("Die PDF-Datei kann in diesem Ordner nicht erstellt werden: ")));
    EXPECT_EQ(readBytes(doc(QStringLiteral("x.pdf"))), QByteArray("older"));
}

TEST_F(Conversion, EndlessDocumentIsStoppedAtTheTimeOut)
{
    const QString input = doc(QStringLiteral("loop.ps"));
    QFile::copy(TestFiles::fixture(QStringLiteral("loop.ps")), input);
    writeBytes(doc(QStringLiteral("loop.pdf")), "older");

    // loop.ps never ends by itself, so only the 1500 ms limit ends the run; the explanation must
    // hold the transcript heading and end with the stop line.
    convert(input, doc(QStringLiteral("loop.pdf")), 1500);
    EXPECT_EQ(onlyDialog().message, QStringLiteral("Fehler bei der Konvertierung!"));
    EXPECT_TRUE(onlyDialog().explanation.startsWith(kFailureHead));
    EXPECT_TRUE(onlyDialog().explanation.endsWith(
        QStringLiteral("\nGhostscript wurde nach 30 Sekunden abgebrochen.")));
    EXPECT_EQ(readBytes(doc(QStringLiteral("loop.pdf"))), QByteArray("older"));
    expectNoLeftovers({"loop.ps", "loop.pdf"});
}

TEST_F(Conversion, GhostscriptThatCannotStartShowsWhy)
{
    // A file named gs that holds text, not a program, so Ghostscript cannot be started from it.
    const QString notRunnable = doc(QStringLiteral("gs"));
    writeBytes(notRunnable, "no program");
    QFile::copy(TestFiles::fixture(QStringLiteral("hello.ps")), doc(QStringLiteral("a.ps")));

    convert(doc(QStringLiteral("a.ps")), doc(QStringLiteral("a.pdf")), 30000, notRunnable);
    EXPECT_EQ(onlyDialog().message, QStringLiteral("Fehler bei der Konvertierung!"));
    // Longer than the bare heading: the reason the start failed is told.
    EXPECT_GT(onlyDialog().explanation.size(), kFailureHead.size());
    // No a.pdf existed before, and none may appear.
    EXPECT_FALSE(QFileInfo::exists(doc(QStringLiteral("a.pdf"))));
}

TEST_F(Conversion, SilentFailureShowsAnEmptyTranscriptAndGhostscriptGetsItsOwnTemporaryFolder)
{
    // A Ghostscript that notes where its temporary folder is, writes a file
    // there and fails without a word. It runs in its job's workspace, and the
    // temporary folder is named relative to it. TEMP and TMP, which only
    // Windows reads, it does not get at all.
    const QString fake = doc(QStringLiteral("gs"));
    // Where the script writes what it saw, outside the temporary folder so it can be read
    // afterwards.
    const QString seen = doc(QStringLiteral("seen"));
    // ${TEMP-unset} gives unset only when TEMP is absent, not when it is empty. $PWD/$TMPDIR joins
    // the working folder and TMPDIR, and the test requires that joined path to lie under m_tmp; an
    // absolute TMPDIR would gain the working folder in front and fail that check.
    const QString script =
        QStringLiteral("echo \"$PWD/$TMPDIR|${TEMP-unset}|${TMP-unset}\" > '%1'\n"
                       "touch \"$TMPDIR/junk\"\nexit 1\n")
            .arg(seen);
    TestFiles::writeScript(fake, script.toUtf8());
    QFile::copy(TestFiles::fixture(QStringLiteral("hello.ps")), doc(QStringLiteral("a.ps")));

    convert(doc(QStringLiteral("a.ps")), doc(QStringLiteral("a.pdf")), 30000, fake);
    // The script printed nothing, so the explanation is the heading alone.
    EXPECT_EQ(onlyDialog().explanation, kFailureHead);
    const QStringList folders = QString::fromUtf8(readBytes(seen)).trimmed().split('|');
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[1], QStringLiteral("unset"));
    EXPECT_EQ(folders[2], QStringLiteral("unset"));
    // The temporary folder lay inside m_tmp and is gone after the run, together with the junk file
    // written into it.
    EXPECT_TRUE(folders[0].startsWith(m_tmp.path() + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(folders[0]));
    // No a.pdf: the failed run left only the test's own files.
    expectNoLeftovers({"a.ps", "gs", "seen"});
}

#ifdef Q_OS_LINUX
// Ghostscript gets an environment of its own: the user's tunables, set for
// the session's programs, are not among it.
TEST_F(Conversion, GhostscriptsHeapAsksForHugePagesWhateverTheUsersOwnTunables)
{
    const QString fake = doc(QStringLiteral("gs"));
    const QString seen = doc(QStringLiteral("seen"));
    // printf '%s' writes the variable without a newline, so the file's bytes can be compared with
    // the expected value exactly.
    TestFiles::writeScript(fake, QStringLiteral("printf '%s' \"$GLIBC_TUNABLES\" > '%1'\nexit 1\n")
                                     .arg(seen)
                                     .toUtf8());
    QFile::copy(TestFiles::fixture(QStringLiteral("hello.ps")), doc(QStringLiteral("a.ps")));
    // The user's value is empty, names another tunable, or asks for the opposite hugetlb setting;
    // each time Ghostscript must get the same single tunable, never merged with the user's.
    const struct {
        const char *users;
        const char *ghostscripts;
    } cases[] = {
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=1"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.users);
        // GLIBC_TUNABLES holds the user's value for this round only.
        const ScopedVariable users("GLIBC_TUNABLES", each.users);
        // Each round starts with no recorded dialogs; the script fails, so each run adds one.
        m_dialogs.shown.clear();
        convert(doc(QStringLiteral("a.ps")), doc(QStringLiteral("a.pdf")), 30000, fake);
        EXPECT_EQ(readBytes(seen), QByteArray(each.ghostscripts));
    }
}
#endif

TEST_F(Conversion, ExitZeroWithoutAPdfIsAFailure)
{
    // A script that prints one line, writes no PDF and exits with its echo's status, 0.
    const QString fake = doc(QStringLiteral("gs"));
    TestFiles::writeScript(fake, "echo 'all fine, honestly'\n");
    QFile::copy(TestFiles::fixture(QStringLiteral("hello.ps")), doc(QStringLiteral("a.ps")));
    writeBytes(doc(QStringLiteral("a.pdf")), "older");

    convert(doc(QStringLiteral("a.ps")), doc(QStringLiteral("a.pdf")), 30000, fake);
    EXPECT_EQ(onlyDialog().message, QStringLiteral("Fehler bei der Konvertierung!"));
    // Exit status 0 alone is not success: no PDF was written, so the transcript is shown under the
    // failure heading and the older a.pdf is kept.
    EXPECT_EQ(onlyDialog().explanation, kFailureHead + QStringLiteral("all fine, honestly\n"));
    EXPECT_EQ(readBytes(doc(QStringLiteral("a.pdf"))), QByteArray("older"));
}
