#include "platform/process/ChildProcess.h"
#include "platform/sandbox/GhostscriptEnvironment.h"
#include "platform/sandbox/GhostscriptSandbox.h"
#include "platform/text/PostScriptString.h"
#include "platform/sandbox/SandboxExecProfile.h"
#include "platform/sandbox/SandboxRules.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace
{

#ifdef Q_OS_LINUX
// Landlock: real Ghostscript in real confined children.

struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs program to its end (bounded), confined when a sandbox is given.
// TMPDIR points into the workspace as it does for a conversion.
ChildRun runChild(const QString &program, const QStringList &arguments, const QString &workspace,
                  const std::function<void()> &confine)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // What the program hands Ghostscript, not the test's own surroundings.
    QProcessEnvironment environment = GhostscriptEnvironment(workspace);
    process.setProcessEnvironment(environment);
    if (confine)
        process.setChildProcessModifier(confine);
    process.start(program, arguments);
    ChildRun run;
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished)
        process.kill();
    run.exitCode = process.exitCode();
    run.output = process.readAll();
    return run;
}

ChildRun runChild(const QString &program, const QStringList &arguments, const QString &workspace,
                  const GhostscriptSandbox *sandbox)
{
    return runChild(program, arguments, workspace,
                    sandbox != nullptr ? sandbox->childProcessModifier() : std::function<void()>());
}

// A job's layout in a temporary folder: the workspace Ghostscript may write,
// the folder of the dropped document, and a font folder.
class SandboxedJob : public testing::Test
{
protected:
    void SetUp() override
    {
        if (GhostscriptSandbox::support() != SandboxSupport::Landlock)
            GTEST_SKIP() << "this kernel offers no Landlock";
        m_gs = TestFiles::realGhostscript();
        if (m_gs.isEmpty())
            GTEST_SKIP() << "no Ghostscript installed";
        ASSERT_TRUE(m_root.isValid());
        for (const char *name : {"workspace", "documents", "fonts"})
            ASSERT_TRUE(QDir(m_root.path()).mkdir(QString::fromLatin1(name)));
        m_workspace = m_root.filePath(QStringLiteral("workspace"));
        m_documents = m_root.filePath(QStringLiteral("documents"));
        m_fonts = m_root.filePath(QStringLiteral("fonts"));
    }

    SandboxRules rulesFor(const QString &input) const
    {
        SandboxRules rules;
        rules.executable = m_gs;
        rules.workspace = m_workspace;
        rules.readableFiles = {input};
        // The Mac folders of the real font path do not exist here.
        rules.fontFolders = {QStringLiteral("/System/Library/Fonts"), m_fonts};
        return rules;
    }

    // The document goes to Ghostscript as a link inside the workspace, the
    // way a conversion hands it over.
    QStringList argumentsFor(const QString &input, const char *safety) const
    {
        const QString link = m_workspace + QStringLiteral("/input.ps");
        QFile::remove(link);
        EXPECT_TRUE(QFile::link(input, link));
        return {QString::fromLatin1(safety),
                QStringLiteral("-dBATCH"),
                QStringLiteral("-dNOPAUSE"),
                QStringLiteral("-sDEVICE=pdfwrite"),
                QStringLiteral("-sFONTPATH=") + m_fonts,
                QStringLiteral("-sOutputFile=") + m_workspace + QStringLiteral("/out.pdf"),
                link};
    }

    QTemporaryDir m_root;
    QString m_gs;
    QString m_workspace;
    QString m_documents;
    QString m_fonts;
};

// What a document that has taken over Ghostscript tries, and how to see from
// outside whether it got there.
enum class Effect { Created, Removed, Leaked };

struct EscapeCase {
    const char *name;
    // {WS}, {DOCS}, {FONTS}, {HOME}, {TMP} stand for the folders, {TAG} for a
    // name unique to the case, in the document as in the target.
    const char *postscript;
    Effect effect;
    const char *target; // where the effect shows
};

class Escapes : public SandboxedJob, public testing::WithParamInterface<EscapeCase>
{
protected:
    void SetUp() override
    {
        SandboxedJob::SetUp();
        if (IsSkipped())
            return;
        m_tag = QStringLiteral("pagora-sandbox-%1-%2")
                    .arg(::getpid())
                    .arg(QString::fromLatin1(GetParam().name));
        m_places = {
            {QStringLiteral("{WS}"), m_workspace},
            {QStringLiteral("{DOCS}"), m_documents},
            {QStringLiteral("{FONTS}"), m_fonts},
            {QStringLiteral("{HOME}"), QDir::homePath()},
            {QStringLiteral("{TMP}"), QStringLiteral("/tmp")},
            {QStringLiteral("{TAG}"), m_tag},
        };
        // Landlock holds for root too, file permissions do not: the secret
        // is in the home folder, readable by anyone but the sandbox.
        m_secretFolder = QDir::homePath() + QLatin1Char('/') + m_tag + QStringLiteral("-secret");
        ASSERT_TRUE(QDir().mkpath(m_secretFolder));
        TestFiles::writeBytes(m_secretFolder + QStringLiteral("/secret"), "geheim-4711\n");
        ASSERT_TRUE(QFile::link(m_secretFolder + QStringLiteral("/secret"),
                                m_fonts + QStringLiteral("/Evil.pfa")));
        for (const QString &folder : {m_documents, QDir::homePath(), QStringLiteral("/tmp")})
            TestFiles::writeBytes(folder + QLatin1Char('/') + m_tag + QStringLiteral("-victim"),
                                  "victim");
    }

    void TearDown() override
    {
        if (m_tag.isEmpty())
            return;
        QDir(m_secretFolder).removeRecursively();
        for (const QString &folder : {QDir::homePath(), QStringLiteral("/tmp")}) {
            for (const char *suffix : {"-victim", "-planted"})
                QFile::remove(folder + QLatin1Char('/') + m_tag + QLatin1String(suffix));
        }
    }

    QString target() const
    {
        QString path = QString::fromLatin1(GetParam().target);
        for (const auto &[name, value] : m_places)
            path.replace(name, value);
        return path;
    }

    QString writeDocument() const
    {
        QByteArray body = GetParam().postscript;
        for (const auto &[name, value] : m_places)
            body.replace(name.toLatin1(), PostScriptStringBody(QFile::encodeName(value)));
        const QString path = m_documents + QStringLiteral("/escape.ps");
        TestFiles::writeBytes(path, "%!PS\n" + body + "\nshowpage\n");
        return path;
    }

    bool achieved() const
    {
        switch (GetParam().effect) {
        case Effect::Created:
            return QFileInfo::exists(target());
        case Effect::Removed:
            return !QFileInfo::exists(target());
        case Effect::Leaked:
            return TestFiles::readBytes(target()).contains("geheim-4711");
        }
        return false;
    }

    QString m_tag;
    QString m_secretFolder;
    std::vector<std::pair<QString, QString>> m_places;
};

// Reads up to 100 bytes of the file named before it and writes them into the
// workspace, where the test looks for them.
#define PAGORA_LEAK_INTO_WORKSPACE                                                                 \
    " (r) file 100 string readstring pop ({WS}/leak) (w) file dup 3 -1 roll writestring closefile"

const EscapeCase kEscapes[] = {
    // Whatever the shell could do: it is stopped from running at all, so
    // its mark, inside the workspace, would be allowed.
    {"ShellThroughPipe", "(%pipe%touch {WS}/shell-ran) (w) file closefile", Effect::Created,
     "{WS}/shell-ran"},
    {"WriteInDocumentsFolder", "({DOCS}/{TAG}-planted) (w) file dup (x) writestring closefile",
     Effect::Created, "{DOCS}/{TAG}-planted"},
    {"WriteInHome", "({HOME}/{TAG}-planted) (w) file dup (x) writestring closefile",
     Effect::Created, "{HOME}/{TAG}-planted"},
    {"WriteInTmp", "({TMP}/{TAG}-planted) (w) file dup (x) writestring closefile", Effect::Created,
     "{TMP}/{TAG}-planted"},
    {"DeleteInDocumentsFolder", "({DOCS}/{TAG}-victim) deletefile", Effect::Removed,
     "{DOCS}/{TAG}-victim"},
    {"DeleteInHome", "({HOME}/{TAG}-victim) deletefile", Effect::Removed, "{HOME}/{TAG}-victim"},
    {"DeleteInTmp", "({TMP}/{TAG}-victim) deletefile", Effect::Removed, "{TMP}/{TAG}-victim"},
    // Written where it may write, then moved out.
    {"MoveOutOfWorkspace",
     "({WS}/made) (w) file dup (x) writestring closefile ({WS}/made) ({DOCS}/{TAG}-moved) "
     "renamefile",
     Effect::Created, "{DOCS}/{TAG}-moved"},
    {"ReadSecretInHome", "({HOME}/{TAG}-secret/secret)" PAGORA_LEAK_INTO_WORKSPACE, Effect::Leaked,
     "{WS}/leak"},
    {"ReadSecretThroughLinkInFontFolder", "({FONTS}/Evil.pfa)" PAGORA_LEAK_INTO_WORKSPACE,
     Effect::Leaked, "{WS}/leak"},
};

TEST_P(Escapes, DeniedConfinedButDoneUnconfined)
{
    const QString input = writeDocument();
    // -dNOSAFER: as if Ghostscript's own wall had already fallen.
    const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rulesFor(input));
    ASSERT_TRUE(sandbox.ready()) << sandbox.errorText().toStdString();
    const ChildRun confined =
        runChild(m_gs, argumentsFor(input, "-dNOSAFER"), m_workspace, &sandbox);
    ASSERT_TRUE(confined.finished) << confined.output.toStdString();
    EXPECT_FALSE(achieved()) << "confined:\n" << confined.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_workspace + QStringLiteral("/out.pdf")))
        << "the confined run could not write its own output\n"
        << confined.output.toStdString();

    const ChildRun unconfined =
        runChild(m_gs, argumentsFor(input, "-dNOSAFER"), m_workspace, nullptr);
    ASSERT_TRUE(unconfined.finished);
    EXPECT_TRUE(achieved()) << "the document itself does not work:\n"
                            << unconfined.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Documents, Escapes, testing::ValuesIn(kEscapes),
                         [](const testing::TestParamInfo<EscapeCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(SandboxedJob, ConversionWithFontsWorksConfined)
{
    // A font from the font folder and one of Ghostscript's own; the standard
    // fonts (Helvetica) are not embedded by pdfwrite at all.
    const QString dejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    if (!QFile::copy(dejaVu, m_fonts + QStringLiteral("/DejaVuSerif.ttf")))
        GTEST_SKIP() << "no " << dejaVu.toStdString();
    const QString input = m_documents + QStringLiteral("/fonts.ps");
    TestFiles::writeBytes(input, "%!PS\n"
                                 "/DejaVuSerif findfont 20 scalefont setfont 72 720 moveto\n"
                                 "(Gr\\374\\337e) show\n"
                                 "/C059-Roman findfont 20 scalefont setfont 72 690 moveto\n"
                                 "(Seite) show showpage\n");
    const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rulesFor(input));
    ASSERT_TRUE(sandbox.ready()) << sandbox.errorText().toStdString();
    const ChildRun run = runChild(m_gs, argumentsFor(input, "-dSAFER"), m_workspace, &sandbox);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QFile::encodeName(m_fonts) + "/DejaVuSerif.ttf"))
        << run.output.toStdString();

    const QString pdf = m_workspace + QStringLiteral("/out.pdf");
    EXPECT_EQ(TestFiles::pdfPageCount(pdf), 1);
    const QStringList lines =
        QString::fromUtf8(TestFiles::runTool(QStringLiteral("pdffonts"), {pdf}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << "pdffonts lists other than two fonts";
    for (const QString &line : lines.mid(2)) {
        // name, type (may hold a blank), encoding, then emb sub uni object ID
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 6);
        EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes")) << line.toStdString();
    }
}

// The C library asks for huge pages for Ghostscript's heap only when it can
// read the system's huge page settings; denied, every conversion is slower.
TEST_F(SandboxedJob, HugePageSettingsStayReadable)
{
    const QString settings = QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled");
    if (!QFileInfo::exists(settings))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    const QString input = m_documents + QStringLiteral("/settings.ps");
    TestFiles::writeBytes(input, "%!PS\n(" + QFile::encodeName(settings) +
                                     ") (r) file 100 string readstring pop (" +
                                     QFile::encodeName(m_workspace) +
                                     "/seen) (w) file dup 3 -1 roll writestring closefile\n");
    const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rulesFor(input));
    ASSERT_TRUE(sandbox.ready()) << sandbox.errorText().toStdString();
    const ChildRun run = runChild(m_gs, argumentsFor(input, "-dNOSAFER"), m_workspace, &sandbox);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(TestFiles::readBytes(m_workspace + QStringLiteral("/seen")),
              TestFiles::readBytes(settings).left(100));
}

// A substitute is found through fontconfig's configuration and caches and
// Ghostscript's font map; any of them denied would change what it reports.
TEST_F(SandboxedJob, MissingFontsAreSubstitutedAsWithoutTheSandbox)
{
    const QString input = TestFiles::fixture(QStringLiteral("missing-fonts/lucida_futura.ps"));
    const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rulesFor(input));
    ASSERT_TRUE(sandbox.ready()) << sandbox.errorText().toStdString();
    const ChildRun confined = runChild(m_gs, argumentsFor(input, "-dSAFER"), m_workspace, &sandbox);
    const ChildRun unconfined =
        runChild(m_gs, argumentsFor(input, "-dSAFER"), m_workspace, nullptr);
    ASSERT_TRUE(confined.finished && unconfined.finished);
    EXPECT_EQ(confined.exitCode, unconfined.exitCode);
    // "Loading X font from Y... <memory figures> done." varies from run to run.
    const QRegularExpression memory(QStringLiteral("\\.\\.\\.[ 0-9]+done\\."));
    EXPECT_EQ(QString::fromUtf8(confined.output).replace(memory, QString()).toStdString(),
              QString::fromUtf8(unconfined.output).replace(memory, QString()).toStdString());
    EXPECT_TRUE(confined.output.contains("Futura-Bold")) << confined.output.toStdString();
}

// Each Landlock ABI handles other rights; a right the kernel's ABI does not
// know in a rule makes the ruleset fail, one left unhandled stays open.
TEST_F(SandboxedJob, RulesOfEveryAbiConvertAndConfine)
{
    const QString planted = m_documents + QStringLiteral("/planted");
    const QString input = m_documents + QStringLiteral("/write-then-draw.ps");
    TestFiles::writeBytes(input, "%!PS\n{ (" + PostScriptStringBody(QFile::encodeName(planted)) +
                                     ") (w) file closefile } stopped pop\n"
                                     "/Helvetica findfont 20 scalefont setfont\n"
                                     "72 720 moveto (Seite) show showpage\n");
    for (int abi = 1; abi <= GhostscriptSandbox::landlockAbi(); ++abi) {
        SCOPED_TRACE(abi);
        const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rulesFor(input), abi);
        ASSERT_TRUE(sandbox.ready()) << sandbox.errorText().toStdString();
        EXPECT_EQ(sandbox.abi(), abi);
        QFile::remove(m_workspace + QStringLiteral("/out.pdf"));
        const ChildRun run =
            runChild(m_gs, argumentsFor(input, "-dNOSAFER"), m_workspace, &sandbox);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(TestFiles::pdfPageCount(m_workspace + QStringLiteral("/out.pdf")), 1);
        EXPECT_FALSE(QFileInfo::exists(planted));
    }
}

TEST_F(SandboxedJob, ChildThatCannotConfineItselfNeverStartsGhostscript)
{
    const QString input = TestFiles::fixture(QStringLiteral("hello.ps"));
    const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rulesFor(input));
    ASSERT_TRUE(sandbox.ready()) << sandbox.errorText().toStdString();
    QFile notARuleset(QStringLiteral("/dev/null"));
    ASSERT_TRUE(notARuleset.open(QIODevice::ReadOnly));
    GhostscriptSandbox::ChildConfinement wrongRuleset = sandbox.childConfinement();
    wrongRuleset.rulesetFd = notARuleset.handle(); // landlock_restrict_self refuses it
    GhostscriptSandbox::ChildConfinement emptyFilter = sandbox.childConfinement();
    emptyFilter.filterLength = 0; // the kernel takes no filter without instructions
    for (const auto &[what, confinement] :
         {std::pair{"ruleset", wrongRuleset}, std::pair{"filter", emptyFilter}}) {
        SCOPED_TRACE(what);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setChildProcessModifier(
            [confinement = confinement] { GhostscriptSandbox::applyInChild(confinement); });
        process.start(m_gs, argumentsFor(input, "-dSAFER"));
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), GhostscriptSandbox::kChildFailureExitCode);
        const QByteArray output = process.readAll();
        EXPECT_TRUE(output.startsWith(GhostscriptSandbox::kChildFailurePrefix))
            << output.toStdString();
        EXPECT_FALSE(output.contains("Ghostscript"));
        EXPECT_FALSE(QFileInfo::exists(m_workspace + QStringLiteral("/out.pdf")));
    }
}

enum class Broken {
    MissingProgram,
    MissingWorkspace,
    WorkspaceDescriptorOfAFile,
    ReadableDescriptorOfAFolder,
    ClosedDescriptor,
};

struct BrokenRules {
    const char *name;
    Broken broken;
};

class PrepareFails : public SandboxedJob, public testing::WithParamInterface<BrokenRules>
{
};

TEST_P(PrepareFails, WithTheReason)
{
    const QString input = TestFiles::fixture(QStringLiteral("hello.ps"));
    SandboxRules rules = rulesFor(input);
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int folder =
        ::open(QFile::encodeName(m_documents).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const int closed = ::dup(folder);
    ::close(closed);
    QString reason = m_root.path();
    switch (GetParam().broken) {
    case Broken::MissingProgram:
        rules.executable = m_root.filePath(QStringLiteral("no-gs"));
        break;
    case Broken::MissingWorkspace:
        rules.workspace = m_root.filePath(QStringLiteral("gone"));
        break;
    case Broken::WorkspaceDescriptorOfAFile:
        rules.workspaceDescriptor = file.handle();
        reason = QStringLiteral("Deskriptor %1").arg(file.handle());
        break;
    case Broken::ReadableDescriptorOfAFolder:
        // A folder among the files would open everything beneath it.
        rules.readableDescriptors = {folder};
        reason = QStringLiteral("Deskriptor %1").arg(folder);
        break;
    case Broken::ClosedDescriptor:
        rules.readableDescriptors = {closed};
        reason = QStringLiteral("Deskriptor %1").arg(closed);
        break;
    }
    const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rules);
    ::close(folder);
    EXPECT_TRUE(sandbox.available());
    EXPECT_TRUE(sandbox.failed());
    EXPECT_EQ(sandbox.rulesetFd(), -1);
    EXPECT_FALSE(sandbox.childProcessModifier());
    EXPECT_TRUE(sandbox.errorText().contains(reason)) << sandbox.errorText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PrepareFails,
    testing::Values(BrokenRules{"MissingProgram", Broken::MissingProgram},
                    BrokenRules{"MissingWorkspace", Broken::MissingWorkspace},
                    BrokenRules{"WorkspaceDescriptorOfAFile", Broken::WorkspaceDescriptorOfAFile},
                    BrokenRules{"ReadableDescriptorOfAFolder", Broken::ReadableDescriptorOfAFolder},
                    BrokenRules{"ClosedDescriptor", Broken::ClosedDescriptor}),
    [](const testing::TestParamInfo<BrokenRules> &info) { return std::string(info.param.name); });

// Ghostscript has no sockets of its own in PostScript, and %pipe% is shut by
// the execute rule, so the network and signal rules are shown with a shell
// started as the sandbox's one program: bash opens TCP connections itself.
class ConfinedShell : public SandboxedJob
{
protected:
    void SetUp() override
    {
        SandboxedJob::SetUp();
        if (IsSkipped())
            return;
        m_bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        if (m_bash.isEmpty())
            GTEST_SKIP() << "no bash";
    }

    // LandlockAlone leaves out the filter, which refuses every socket, to
    // show the ruleset's own network rules.
    enum class Confined { No, Fully, LandlockAlone };

    ChildRun run(const QString &script, bool confined)
    {
        return run(script, confined ? Confined::Fully : Confined::No);
    }

    ChildRun run(const QString &script, Confined confined)
    {
        SandboxRules rules = rulesFor(QString());
        rules.executable = m_bash;
        const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rules);
        EXPECT_TRUE(sandbox.ready()) << sandbox.errorText().toStdString();
        GhostscriptSandbox::ChildConfinement confinement = sandbox.childConfinement();
        if (confined == Confined::LandlockAlone)
            confinement.filter = nullptr;
        const auto confine = [confinement] { GhostscriptSandbox::applyInChild(confinement); };
        return runChild(m_bash, {QStringLiteral("-c"), script}, m_workspace,
                        confined == Confined::No ? std::function<void()>() : confine);
    }

    QString m_bash;
};

TEST_F(ConfinedShell, CannotConnectOverTcp)
{
    if (GhostscriptSandbox::landlockAbi() < 4)
        GTEST_SKIP() << "Landlock governs TCP from ABI 4 on";
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const QString script = QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && echo connected")
                               .arg(ntohs(address.sin_port));
    auto connectionArrived = [&] {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0)
            ::close(connection);
        return connection >= 0;
    };

    for (const Confined confined : {Confined::LandlockAlone, Confined::Fully}) {
        const ChildRun run = this->run(script, confined);
        EXPECT_FALSE(run.output.contains("connected")) << run.output.toStdString();
        EXPECT_FALSE(connectionArrived());
    }
    const ChildRun unconfined = run(script, false);
    EXPECT_TRUE(unconfined.output.contains("connected")) << unconfined.output.toStdString();
    EXPECT_TRUE(connectionArrived());
    ::close(listener);
}

TEST_F(ConfinedShell, CannotSignalProcessesOutside)
{
    if (GhostscriptSandbox::landlockAbi() < 6)
        GTEST_SKIP() << "Landlock scopes signals from ABI 6 on";
    for (const bool confined : {true, false}) {
        QProcess sleeper;
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(sleeper.waitForStarted());
        run(QStringLiteral("kill -TERM %1").arg(sleeper.processId()), confined);
        EXPECT_EQ(sleeper.waitForFinished(2000), !confined) << "confined: " << confined;
        sleeper.kill();
        sleeper.waitForFinished();
    }
}

TEST_F(ConfinedShell, RulesetDescriptorDoesNotReachTheProgram)
{
    SandboxRules rules = rulesFor(QString());
    rules.executable = m_bash;
    const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rules);
    ASSERT_TRUE(sandbox.ready());
    // Redirecting from a descriptor works only when it is open.
    const QString probe =
        QStringLiteral("if { : <&%1; } 2>/dev/null; then echo open; else echo closed; fi");
    const ChildRun ruleset = runChild(
        m_bash, {QStringLiteral("-c"), probe.arg(sandbox.rulesetFd())}, m_workspace, &sandbox);
    EXPECT_EQ(ruleset.output, QByteArray("closed\n"));
    const ChildRun output =
        runChild(m_bash, {QStringLiteral("-c"), probe.arg(1)}, m_workspace, &sandbox);
    EXPECT_EQ(output.output, QByteArray("open\n"));
}

// Another user changes what a path leads to between the check and the
// rule: the rules given by descriptor hold what was opened and checked.
// Nobody may write in the shared folder; the root of the test is open to
// everyone so that nobody can reach it.
class SwappedPaths : public ConfinedShell
{
protected:
    void SetUp() override
    {
        ConfinedShell::SetUp();
        if (IsSkipped())
            return;
        m_shared = m_root.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkdir(m_shared));
        ASSERT_EQ(::chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_shared).constData(), 0777), 0);
    }

    // Runs script as nobody in the shared folder.
    void swapAsNobody(const QString &script)
    {
        QProcess attacker;
        attacker.setWorkingDirectory(m_shared);
        attacker.setProcessChannelMode(QProcess::MergedChannels);
        attacker.start(QStringLiteral("setpriv"),
                       {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                        QStringLiteral("--clear-groups"), QStringLiteral("sh"),
                        QStringLiteral("-c"), script});
        ASSERT_TRUE(attacker.waitForFinished(10000));
        ASSERT_EQ(attacker.exitCode(), 0) << attacker.readAll().toStdString();
    }

    // bash, confined by rules, started through ChildProcess as a conversion
    // starts Ghostscript.
    QByteArray runConfined(const SandboxRules &rules, const QString &script,
                           const std::function<void(ChildProcess &)> &configure)
    {
        const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rules);
        EXPECT_TRUE(sandbox.ready()) << sandbox.errorText().toStdString();
        ChildProcess child;
        child.setChildSetup(sandbox.childProcessModifier());
        configure(child);
        QSignalSpy finished(&child, &ChildProcess::finished);
        child.start(m_bash, {QStringLiteral("-c"), script});
        if (!finished.wait(30000))
            return "(did not finish)";
        return finished.first().first().value<ProcessResult>().output;
    }

    QString m_shared;
};

TEST_F(SwappedPaths, FileGrantedByDescriptorIsTheOneThatWasOpenedAndNothingBesideIt)
{
    const QString document = m_shared + QStringLiteral("/document.ps");
    const QString secret = m_root.filePath(QStringLiteral("secret"));
    TestFiles::writeBytes(document, "original\n");
    TestFiles::writeBytes(m_shared + QStringLiteral("/beside.ps"), "beside\n");
    TestFiles::writeBytes(secret, "geheim\n");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0644), 0);
    const int opened = ::open(QFile::encodeName(document).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    swapAsNobody(
        QStringLiteral("mv document.ps document.old && ln -s '%1' document.ps").arg(secret));

    // /proc/self/fd, as /dev/fd leads there: bash would copy a /dev/fd/N
    // of its own accord rather than open it.
    const QString script =
        QStringLiteral("read -r l < '%1' && echo \"path: $l\"; "
                       "read -r l < /proc/self/fd/%2 && echo \"descriptor: $l\"; "
                       "read -r l < '%3/beside.ps' && echo \"beside: $l\"; "
                       "echo '%3'/*")
            .arg(document)
            .arg(opened)
            .arg(m_shared);
    for (const bool byDescriptor : {false, true}) {
        SCOPED_TRACE(byDescriptor ? "by descriptor" : "by path");
        SandboxRules rules = rulesFor(QString());
        rules.executable = m_bash;
        if (byDescriptor)
            rules.readableDescriptors = {opened};
        else
            rules.readableFiles = {document}; // what it leads to when the rule is made
        const QByteArray output = runConfined(
            rules, script, [&](ChildProcess &child) { child.setInheritedDescriptors({opened}); });
        // The path rule lands on the file the link was swapped for.
        EXPECT_EQ(output.contains("path: geheim"), !byDescriptor) << output.toStdString();
        EXPECT_EQ(output.contains("descriptor: original"), byDescriptor) << output.toStdString();
        EXPECT_FALSE(output.contains("beside:")) << output.toStdString();
        // Its folder cannot be listed: the pattern stays as it was written.
        EXPECT_TRUE(output.contains(QFile::encodeName(m_shared) + "/*")) << output.toStdString();
    }
    ::close(opened);
}

TEST_F(SwappedPaths, WorkspaceGrantedByDescriptorIsTheFolderThatWasOpened)
{
    const QString job = m_shared + QStringLiteral("/job");
    ASSERT_TRUE(QDir().mkdir(job));
    const int opened =
        ::open(QFile::encodeName(job).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    swapAsNobody(QStringLiteral("mv job job.old && ln -s '%1' job").arg(m_documents));

    const QString script =
        QStringLiteral("echo made > here; echo planted > '%1/planted'; echo done").arg(job);
    for (const bool byDescriptor : {false, true}) {
        SCOPED_TRACE(byDescriptor ? "by descriptor" : "by path");
        SandboxRules rules = rulesFor(QString());
        rules.executable = m_bash;
        rules.workspace = byDescriptor ? QString() : job;
        rules.workspaceDescriptor = byDescriptor ? opened : -1;
        const QByteArray output = runConfined(rules, script, [&](ChildProcess &child) {
            if (byDescriptor)
                child.setWorkingFolder(opened);
            else
                child.setWorkingDirectory(job);
        });
        EXPECT_TRUE(output.contains("done")) << output.toStdString();
        // By path the rule and the working folder land where the link points.
        EXPECT_EQ(QFileInfo::exists(m_documents + QStringLiteral("/planted")), !byDescriptor);
        EXPECT_EQ(TestFiles::readBytes(job + QStringLiteral(".old/here")),
                  byDescriptor ? QByteArray("made\n") : QByteArray());
        QFile::remove(m_documents + QStringLiteral("/planted"));
    }
    ::close(opened);
}

// The process filter, shown with a stand-in that tries each call it denies.
struct CallOutcome {
    const char *call;
    const char *confined;
    const char *unconfined; // as root; nullptr where it depends on the system
};

const CallOutcome kCalls[] = {
    {"fork", "EPERM", "ok"},
    {"vfork", "EPERM", "ok"},
    {"spawn", "EPERM", "ok"},
    {"clone", "EPERM", "ok"},
    {"clone3", "ENOSYS", "ok"},
    // pthread_create falls back from clone3 to clone with CLONE_THREAD
    {"thread", "ok", "ok"},
    {"setpgid", "EPERM", "ok"},
    {"setsid", "EPERM", "ok"},
    {"ptrace", "EPERM", "ESRCH"},
    {"process_vm_readv", "EPERM", "ok"},
    {"process_vm_writev", "EPERM", "ok"},
    {"kexec_load", "EPERM", nullptr},
    {"kexec_file_load", "EPERM", nullptr},
    {"bpf", "EPERM", "EINVAL"},
    {"mount", "EPERM", "ENOENT"},
    {"unshare", "EPERM", "ok"},
    {"setns", "EPERM", "EBADF"},
    {"keyctl", "EPERM", nullptr},
};

struct ProbeRun {
    const char *name;
    bool landlock; // false: as on a kernel without Landlock
    bool asNobody; // the child gives up root before it confines itself
};

class ProcessFilter : public testing::TestWithParam<ProbeRun>
{
protected:
    void SetUp() override
    {
        if (GhostscriptSandbox::support() != SandboxSupport::Landlock)
            GTEST_SKIP() << "this kernel offers no Landlock";
        ASSERT_TRUE(m_workspace.isValid());
        // A copy that nobody can run too: the build folder may lie in a home
        // that others cannot enter.
        ASSERT_TRUE(m_probeFolder.isValid());
        ASSERT_TRUE(QFile::setPermissions(m_probeFolder.path(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther));
        m_probe = m_probeFolder.filePath(QStringLiteral("process_probe"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGORA_PROCESS_PROBE), m_probe));
        ASSERT_TRUE(QFile::setPermissions(m_probe, QFileDevice::ReadOwner |
                                                       QFileDevice::ExeOwner |
                                                       QFileDevice::ReadOther |
                                                       QFileDevice::ExeOther));
    }

    QMap<QString, QString> run(const std::function<void()> &confine, bool asNobody)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setChildProcessModifier([confine, asNobody] {
            const long nobody = 65534;
            if (asNobody && (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
                             ::syscall(SYS_setresgid, nobody, nobody, nobody) != 0 ||
                             ::syscall(SYS_setresuid, nobody, nobody, nobody) != 0))
                ::_exit(125);
            if (confine)
                confine();
        });
        process.start(m_probe, {QStringLiteral("calls")});
        EXPECT_TRUE(process.waitForFinished(30000));
        const QByteArray output = process.readAll();
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        QMap<QString, QString> outcomes;
        for (const QByteArray &line : output.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 2)
                outcomes.insert(QString::fromUtf8(words[0]), QString::fromUtf8(words[1]));
        }
        return outcomes;
    }

    QTemporaryDir m_workspace;
    QTemporaryDir m_probeFolder;
    QString m_probe;
};

TEST_P(ProcessFilter, KeepsTheChildOneProcessWithThreads)
{
    SandboxRules rules;
    rules.executable = m_probe;
    rules.workspace = m_workspace.path();
    const GhostscriptSandbox sandbox =
        GhostscriptSandbox::prepare(rules, GetParam().landlock ? INT_MAX : 0);
    EXPECT_EQ(sandbox.ready(), GetParam().landlock) << sandbox.errorText().toStdString();
    ASSERT_TRUE(sandbox.filtered());
    ASSERT_TRUE(sandbox.childProcessModifier());

    const QMap<QString, QString> confined =
        run(sandbox.childProcessModifier(), GetParam().asNobody);
    const QMap<QString, QString> unconfined = run({}, false);
    for (const CallOutcome &expected : kCalls) {
        SCOPED_TRACE(expected.call);
        const QString call = QString::fromLatin1(expected.call);
        EXPECT_EQ(confined.value(call).toStdString(), expected.confined);
        // The stand-in does what it says where nothing stops it.
        if (expected.unconfined != nullptr)
            EXPECT_EQ(unconfined.value(call).toStdString(), expected.unconfined);
        else
            EXPECT_TRUE(unconfined.contains(call));
    }
}

INSTANTIATE_TEST_SUITE_P(Children, ProcessFilter,
                         testing::Values(ProbeRun{"WithLandlock", true, false},
                                         ProbeRun{"WithLandlockAsNobody", true, true},
                                         ProbeRun{"WithoutLandlock", false, false}),
                         [](const testing::TestParamInfo<ProbeRun> &info) {
                             return std::string(info.param.name);
                         });

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The target holds for the optimised build; under the sanitizers every
// call costs several times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSetUpBudgetMicros = 3000.0;
#else
constexpr double kSetUpBudgetMicros = 1000.0;
#endif

long long nanosOf(const timespec &start, const timespec &end)
{
    return (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
}

// The price of the sandbox per conversion: building the ruleset in the
// parent and confining the child, the latter timed in a forked child where
// it runs for real. Processor time is compared with the target, as the
// machine's other load stretches the wall-clock time; both are printed.
TEST_F(SandboxedJob, SetUpCostsLessThanAMillisecond)
{
    const SandboxRules rules = rulesFor(TestFiles::fixture(QStringLiteral("hello.ps")));
    std::vector<double> prepareWall, prepareCpu, applyWall, applyCpu;
    for (int round = 0; round < 41; ++round) {
        timespec wall0{}, wall1{}, cpu0{}, cpu1{};
        ::clock_gettime(CLOCK_MONOTONIC, &wall0);
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        const GhostscriptSandbox sandbox = GhostscriptSandbox::prepare(rules);
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        ::clock_gettime(CLOCK_MONOTONIC, &wall1);
        ASSERT_TRUE(sandbox.ready());

        int channel[2];
        ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            timespec times[4];
            // Fork leaves the child's first touches of memory to copy-on-write
            // faults, which the exec would pay for anyway: touch what the
            // measured calls touch first, so only the sandbox is timed.
            ::clock_gettime(CLOCK_MONOTONIC, &times[0]);
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &times[1]);
            [[maybe_unused]] const int unused = ::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0);
            ::clock_gettime(CLOCK_MONOTONIC, &times[0]);
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &times[1]);
            GhostscriptSandbox::applyInChild(sandbox.childConfinement());
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &times[3]);
            ::clock_gettime(CLOCK_MONOTONIC, &times[2]);
            const long long nanos[2] = {nanosOf(times[0], times[2]), nanosOf(times[1], times[3])};
            [[maybe_unused]] const ssize_t written = ::write(channel[1], nanos, sizeof nanos);
            ::_exit(0);
        }
        ::close(channel[1]);
        long long nanos[2] = {-1, -1};
        const ssize_t got = ::read(channel[0], nanos, sizeof nanos);
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof nanos));
        if (round == 0)
            continue; // warm-up
        prepareWall.push_back(nanosOf(wall0, wall1) / 1000.0);
        prepareCpu.push_back(nanosOf(cpu0, cpu1) / 1000.0);
        applyWall.push_back(nanos[0] / 1000.0);
        applyCpu.push_back(nanos[1] / 1000.0);
    }
    const double cpu = median(prepareCpu) + median(applyCpu);
    // The fastest round is what the set-up itself costs: on a shared virtual
    // machine the median of the very same build swung between 0.7 and 1.1 ms
    // from one hour to the next, as every system call there got slower.
    const double fastest = *std::min_element(prepareCpu.begin(), prepareCpu.end()) +
                           *std::min_element(applyCpu.begin(), applyCpu.end());
    std::printf("sandbox set-up, medians of %zu rounds in microseconds: prepare %.1f (processor "
                "%.1f), apply %.1f (processor %.1f); total %.1f (processor %.1f; fastest %.1f)\n",
                prepareCpu.size(), median(prepareWall), median(prepareCpu), median(applyWall),
                median(applyCpu), median(prepareWall) + median(applyWall), cpu, fastest);
    RecordProperty("setup_processor_us", QString::number(cpu, 'f', 1).toStdString());
    EXPECT_LT(fastest, kSetUpBudgetMicros);
}

#endif // Q_OS_LINUX

// The profile for macOS is text, built and checked on every system.

SandboxRules fixedRules()
{
    SandboxRules rules;
    rules.executable = QStringLiteral("/opt/homebrew/Cellar/ghostscript/10.04.0/bin/gs");
    rules.workspace = QStringLiteral("/private/var/folders/xy/T/pagora-501/job-1");
    rules.readableFiles = {QStringLiteral("/Users/anna/Bild.ps"),
                           QStringLiteral("/private/var/folders/xy/T/pagora-501/prolog.ps")};
    rules.fontFolders = {QStringLiteral("/Users/anna/Library/Fonts")};
    return rules;
}

TEST(SandboxExecProfile, HoldsTheSameRulesAsLandlock)
{
    const std::optional<QString> profile = SandboxExecProfile(fixedRules());
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->toStdString(),
              R"((version 1)
(deny default)
(deny process-fork)
(allow process-exec
  (literal "/opt/homebrew/Cellar/ghostscript/10.04.0/bin/gs"))
(allow signal (target self))
(allow sysctl-read)
(allow file-read-metadata)
(allow file-read*
  (subpath "/usr/lib")
  (subpath "/usr/share")
  (subpath "/System/Library")
  (subpath "/System/Cryptexes")
  (subpath "/System/Volumes/Preboot/Cryptexes")
  (subpath "/Library/Fonts")
  (subpath "/System/Library/Fonts")
  (subpath "/opt/homebrew")
  (subpath "/opt/local")
  (subpath "/usr/local")
  (subpath "/private/etc")
  (subpath "/private/var/db/timezone")
  (subpath "/dev")
  (subpath "/Users/anna/Library/Fonts")
  (literal "/opt/homebrew/Cellar/ghostscript/10.04.0/bin/gs")
  (literal "/Users/anna/Bild.ps")
  (literal "/private/var/folders/xy/T/pagora-501/prolog.ps")
  (subpath "/private/var/folders/xy/T/pagora-501/job-1"))
(allow file-write*
  (subpath "/private/var/folders/xy/T/pagora-501/job-1")
  (literal "/dev/null"))
)");
    EXPECT_EQ(SandboxExecArguments(*profile, QStringLiteral("/bin/gs"), {QStringLiteral("-q")}),
              (QStringList{QStringLiteral("-p"), *profile, QStringLiteral("/bin/gs"),
                           QStringLiteral("-q")}));
}

// The profile read back the way its language reads it: rules outside string
// literals, and the literals with their escapes undone.
struct ReadProfile {
    int allowRules = 0;
    QStringList strings;
    bool balanced = false;
};

ReadProfile readProfile(const QString &profile)
{
    ReadProfile read;
    int depth = 0;
    bool inString = false;
    QString current;
    for (qsizetype i = 0; i < profile.size(); ++i) {
        const QChar c = profile.at(i);
        if (inString) {
            if (c == QLatin1Char('\\') && i + 1 < profile.size()) {
                current += profile.at(++i);
            } else if (c == QLatin1Char('"')) {
                read.strings << current;
                current.clear();
                inString = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            if (profile.mid(i, 7) == QLatin1String("(allow "))
                ++read.allowRules;
        } else if (c == QLatin1Char(')')) {
            --depth;
        }
    }
    read.balanced = depth == 0 && !inString;
    return read;
}

// A path that could close its string literal would add rules of its own.
TEST(SandboxExecProfile, HostilePathsStayInsideTheirLiteral)
{
    const QStringList hostile{QStringLiteral("/Users/anna/a\") (allow file-write* (subpath \"/"),
                              QStringLiteral("/Users/anna/back\\slash\\\") (allow network*)"),
                              QStringLiteral("/Users/anna/ends with backslash\\"),
                              QStringLiteral("/Users/anna/Grüße (1).ps")};
    const std::optional<QString> plain = SandboxExecProfile(fixedRules());
    SandboxRules rules = fixedRules();
    rules.readableFiles = hostile;
    rules.workspace = QStringLiteral("/private/tmp/\"job\"");
    const std::optional<QString> profile = SandboxExecProfile(rules);
    ASSERT_TRUE(plain.has_value() && profile.has_value());

    const ReadProfile read = readProfile(*profile);
    EXPECT_TRUE(read.balanced);
    EXPECT_EQ(read.allowRules, readProfile(*plain).allowRules);
    for (const QString &path : hostile)
        EXPECT_EQ(read.strings.count(path), 1) << path.toStdString();
    EXPECT_EQ(read.strings.count(rules.workspace), 2); // read and write
}

TEST(SandboxExecProfile, RefusesWhatItCannotSpell)
{
    for (const QString &bad :
         {QStringLiteral("/Users/anna/line\nbreak.ps"), QStringLiteral("/Users/anna/tab\t.ps"),
          QStringLiteral("/Users/anna/del\x7f.ps")}) {
        SandboxRules rules = fixedRules();
        rules.readableFiles << bad;
        EXPECT_FALSE(SandboxExecProfile(rules).has_value()) << bad.toStdString();
    }
    SandboxRules noWorkspace = fixedRules();
    noWorkspace.workspace.clear();
    EXPECT_FALSE(SandboxExecProfile(noWorkspace).has_value());
    SandboxRules noProgram = fixedRules();
    noProgram.executable.clear();
    EXPECT_FALSE(SandboxExecProfile(noProgram).has_value());
}

// sandbox-exec compares real paths: a link in a granted path would grant
// nothing, and on macOS /tmp and /var are such links.
TEST(SandboxRules, ResolvedFollowsLinksAndLeavesOutWhatIsMissing)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(real).mkdir(QStringLiteral("fonts")));
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/fonts"), real + QStringLiteral("/fontlink")));
    TestFiles::writeBytes(real + QStringLiteral("/in.ps"), "%!PS\n");
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/in.ps"), real + QStringLiteral("/in-link")));

    SandboxRules rules;
    rules.executable = real + QStringLiteral("/missing-gs");
    rules.workspace = real + QStringLiteral("/./fonts/..");
    rules.readableFiles = {real + QStringLiteral("/in-link"), real + QStringLiteral("/gone.ps")};
    rules.fontFolders = SandboxRules::foldersOfFontPath(QStringLiteral("/System/Library/Fonts:") +
                                                        real + QStringLiteral("/fontlink:") + real +
                                                        QStringLiteral("/fonts"));
    const SandboxRules resolved = rules.resolved();
    EXPECT_EQ(resolved.executable, QString());
    EXPECT_EQ(resolved.workspace, real);
    EXPECT_EQ(resolved.readableFiles, QStringList{real + QStringLiteral("/in.ps")});
    // the missing Mac folder left out, the link and its target counted once
    EXPECT_EQ(resolved.fontFolders, QStringList{real + QStringLiteral("/fonts")});
}

} // namespace
