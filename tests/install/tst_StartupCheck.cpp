/*
 * Tests StartupCheck, which probes a list of candidate Ghostscript paths and, when none of them
 * works, shows an installation-help dialog through a presenter and then opens a web page through a
 * UrlOpener, depending on the answer. Each test builds the check with a ScriptedPresenter, whose
 * answers are queued in its constructor, and with a recording or throwing opener. It runs the
 * check through runCheck or step by step, then inspects the dialogs shown, the URLs opened and the
 * finished and failed signals. InstallationHelp is also tested on its own, fed fake os-release
 * files and fake brew locations in a temporary directory.
 */
#include "install/GhostscriptProbe.h"
#include "install/InstallationHelp.h"
#include "install/StartupCheck.h"
#include "platform/desktop/DesktopServices.h"

#include "ScriptedPresenter.h"
#include "TestEvents.h"
#include "TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the desktop opener by keeping each URL in call order instead of showing it, so
// tests can compare the whole list, including an empty one.
class RecordingUrlOpener : public UrlOpener
{
public:
    void showUrl(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

// Notes whether the check still counted as running while its dialog was up.
class WatchingPresenter : public ScriptedPresenter
{
public:
    using ScriptedPresenter::ScriptedPresenter;
    // Records before handing on, so the value is taken while the dialog is open; while check is
    // still null, false is recorded.
    void open(const MessageDialog &dialog, Answered answered) override
    {
        runningWhileShown.append(check != nullptr && check->isRunning());
        ScriptedPresenter::open(dialog, std::move(answered));
    }
    // Set by the test after the StartupCheck is built, because the check needs the presenter
    // first.
    const StartupCheck *check = nullptr;
    QList<bool> runningWhileShown;
};

// Compared as a whole string with the dialog's explanation, so any change of wording in
// InstallationHelp must be mirrored here.
const QString kMacExplanation =
    QString::fromUtf8("F\u00fcr die PDF-Erstellung wird Ghostscript ben\u00f6tigt.\n"
                      "\n"
                      "Installation unter macOS:\n"
                      "1. Terminal \u00f6ffnen\n"
                      "2. Befehl eingeben:\n"
                      "   brew install ghostscript");

// Appends the package command after the indented second step; for example "sudo dnf install
// ghostscript" gives a text ending in "   sudo dnf install ghostscript".
QString linuxExplanation(const char *command)
{
    return QString::fromUtf8("F\u00fcr die PDF-Erstellung wird Ghostscript ben\u00f6tigt.\n"
                             "\n"
                             "Installation unter Linux:\n"
                             "1. Terminal \u00f6ffnen\n"
                             "2. Befehl eingeben:\n"
                             "   ") +
           QString::fromUtf8(command);
}

// Expected when no package manager can be chosen from the os-release data: a general hint and no
// command.
const QString kLinuxGeneralExplanation =
    QString::fromUtf8("F\u00fcr die PDF-Erstellung wird Ghostscript ben\u00f6tigt.\n"
                      "\n"
                      "Installation unter Linux:\n"
                      "Ghostscript \u00fcber die Paketverwaltung des Systems installieren.");

// Runs the check to its end as the window does; false when it did not end.
bool runCheck(StartupCheck &check, const QStringList &candidates)
{
    // The spy exists before start() so that an emission from inside start() is caught too.
    QSignalSpy finished(&check, &StartupCheck::finished);
    check.start(candidates);
    // Either case means the result was told from inside start() rather than later from the event
    // loop, which counts as a failed run.
    if (!check.isRunning() || !finished.isEmpty())
        return false;
    // Up to 30 s because probing launches real processes; exactly one emission is required, and
    // the check must no longer be running.
    return finished.wait(30000) && finished.size() == 1 && !check.isRunning();
}

} // namespace

class TestStartupCheck : public QObject
{
    Q_OBJECT

private slots:
    void workingGhostscriptShowsNothing();
    void missingGhostscriptShowsInstallationHelp_data();
    void missingGhostscriptShowsInstallationHelp();
    void linuxCommandFollowsOsRelease_data();
    void linuxCommandFollowsOsRelease();
    void answerOpensPageBySystemAndBrewPresence_data();
    void answerOpensPageBySystemAndBrewPresence();
    void failingBrowserIsReportedAndEndsTheCheck();
    void checkGoesOnFromTheAnswerOnly();
    void aProbeRunAheadIsToldOnlyOnceTheCheckStarts_data();
    void aProbeRunAheadIsToldOnlyOnceTheCheckStarts();
};

void TestStartupCheck::workingGhostscriptShowsNothing()
{
    // Empty when the test machine has no Ghostscript; the tests then fail instead of being
    // skipped.
    const QString gs = TestFiles::realGhostscript();
    QVERIFY2(!gs.isEmpty(), "these tests need Ghostscript");
    ScriptedPresenter dialogs;
    RecordingUrlOpener urls;
    StartupCheck check(dialogs, urls);

    // The missing path comes first, so the check must move past it and accept the later working
    // candidate.
    QVERIFY(runCheck(check, {QStringLiteral("/nonexistent/gs"), gs}));

    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(urls.opened.isEmpty());
}

void TestStartupCheck::missingGhostscriptShowsInstallationHelp_data()
{
    QTest::addColumn<InstallationHelp::System>("system");
    QTest::addColumn<QString>("explanation");

    // The Linux row reads a Debian os-release written by the test, so the apt command is expected.
    QTest::newRow("macOS") << InstallationHelp::System::MacOS << kMacExplanation;
    QTest::newRow("Linux") << InstallationHelp::System::Linux
                           << linuxExplanation("sudo apt install ghostscript");
}

void TestStartupCheck::missingGhostscriptShowsInstallationHelp()
{
    QFETCH(InstallationHelp::System, system);
    QFETCH(QString, explanation);
    QTemporaryDir dir;
    // Answers, but is no Ghostscript; and one that fails outright.
    const QString impostor = dir.filePath(QStringLiteral("gs"));
    // Exits successfully but prints another tool's version line, so the output alone must rule it
    // out.
    TestFiles::writeScript(impostor, "echo 'some other tool 1.0'\n");
    const QString broken = dir.filePath(QStringLiteral("broken-gs"));
    // Prints a Ghostscript banner but exits with 1, so the exit status alone must rule it out.
    TestFiles::writeScript(broken, "echo 'GPL Ghostscript 10.00.0'; exit 1\n");
    const QString osRelease = dir.filePath(QStringLiteral("os-release"));
    TestFiles::writeBytes(osRelease, "NAME=\"Debian GNU/Linux\"\nID=debian\n");
    // Scripted to answer Later, so no page may be opened.
    WatchingPresenter dialogs({MessageDialog::Button::AlternateAction});
    RecordingUrlOpener urls;
    StartupCheck check(dialogs, urls, InstallationHelp(system, kBrewLocations, {osRelease}));
    dialogs.check = &check;

    // All three candidates fail, each in a different way: missing, wrong output and failing exit.
    QVERIFY(runCheck(check, {dir.filePath(QStringLiteral("missing")), impostor, broken}));

    QCOMPARE(dialogs.shown.size(), 1);
    const MessageDialog &shown = dialogs.shown.first();
    QCOMPARE(shown.iconType, MessageDialog::Icon::Caution);
    QCOMPARE(shown.message, QStringLiteral("Ghostscript nicht gefunden"));
    QCOMPARE(shown.explanation, explanation);
    QCOMPARE(shown.actionButton.caption, QStringLiteral("Installationshilfe"));
    QVERIFY(shown.alternateActionButton.visible);
    QCOMPARE(shown.alternateActionButton.caption, QString::fromUtf8("Sp\u00e4ter"));
    QVERIFY(!shown.cancelButton.visible);
    QVERIFY(urls.opened.isEmpty());
    // The window takes no drop while the dialog is up.
    QCOMPARE(dialogs.runningWhileShown, QList<bool>{true});
}

void TestStartupCheck::linuxCommandFollowsOsRelease_data()
{
    QTest::addColumn<QByteArray>("etc");    // the first file; empty: not there
    QTest::addColumn<QByteArray>("usrLib"); // the second file; empty: not there
    QTest::addColumn<QString>("explanation");

    // The rows below show which ID and ID_LIKE values lead to each of these four commands.
    const QString apt = linuxExplanation("sudo apt install ghostscript");
    const QString dnf = linuxExplanation("sudo dnf install ghostscript");
    const QString pacman = linuxExplanation("sudo pacman -S ghostscript");
    const QString zypper = linuxExplanation("sudo zypper install ghostscript");

    QTest::newRow("Debian") << QByteArray("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                          "ID=debian\nVERSION_ID=\"12\"\n")
                            << QByteArray() << apt;
    // Comment lines, blank lines and double quotes around values must be skipped or stripped.
    QTest::newRow("Ubuntu, quoted and commented")
        << QByteArray("# written by the installer\n\nID=\"ubuntu\"\nID_LIKE=debian\n")
        << QByteArray() << apt;
    QTest::newRow("derivative of a derivative")
        << QByteArray("ID=linuxmint\nID_LIKE=\"ubuntu debian\"\n") << QByteArray() << apt;
    QTest::newRow("Fedora") << QByteArray("ID=fedora\n") << QByteArray() << dnf;
    // An unknown ID falls back to the ID_LIKE list, which here leads to dnf.
    QTest::newRow("RHEL clone, closest first")
        << QByteArray("ID=\"rocky\"\nID_LIKE=\"rhel centos fedora\"\n") << QByteArray() << dnf;
    QTest::newRow("Arch derivative, single quotes")
        << QByteArray("ID='manjaro'\nID_LIKE='arch'\n") << QByteArray() << pacman;
    QTest::newRow("openSUSE edition")
        << QByteArray("ID=\"opensuse-tumbleweed\"\nID_LIKE=\"opensuse suse\"\n") << QByteArray()
        << zypper;
    QTest::newRow("SLES") << QByteArray("ID=\"sles\"\nID_LIKE=\"suse\"\n") << QByteArray()
                          << zypper;
    // ID is tried before ID_LIKE, so arch wins over debian and pacman is expected.
    QTest::newRow("own id before the family")
        << QByteArray("ID=arch\nID_LIKE=debian\n") << QByteArray() << pacman;
    // Matching ignores case, and it ignores blanks and tabs inside the quotes.
    QTest::newRow("upper case and blanks around the list")
        << QByteArray("ID=Something\nID_LIKE=\"  Fedora\t \"\n") << QByteArray() << dnf;
    // Escaped quotes in another value and a comment after a quoted value must not spoil the
    // reading of ID.
    QTest::newRow("escaped quote inside the value")
        << QByteArray("NAME=\"A \\\"quoted\\\" name\"\nID=\"debian\" # comment\n") << QByteArray()
        << apt;
    // Only the ID and ID_LIKE keys count; debian or arch appearing inside NAME or HOME_URL must
    // not choose apt or pacman.
    QTest::newRow("a name only inside another value does not count")
        << QByteArray("ID=gentoo\nNAME=\"not debian\"\nHOME_URL=\"https://arch.example\"\n")
        << QByteArray() << kLinuxGeneralExplanation;
    QTest::newRow("unknown family")
        << QByteArray("ID=nixos\nID_LIKE=\"\"\n") << QByteArray() << kLinuxGeneralExplanation;
    QTest::newRow("no ID line") << QByteArray("NAME=Linux\n") << QByteArray()
                                << kLinuxGeneralExplanation;
    // The second path is read only when the first is absent; the next row shows that when both
    // exist, only the first counts.
    QTest::newRow("second file when the first is missing")
        << QByteArray() << QByteArray("ID=fedora\n") << dnf;
    QTest::newRow("first file wins")
        << QByteArray("ID=arch\n") << QByteArray("ID=fedora\n") << pacman;
    QTest::newRow("neither file") << QByteArray() << QByteArray() << kLinuxGeneralExplanation;
}

void TestStartupCheck::linuxCommandFollowsOsRelease()
{
    QFETCH(QByteArray, etc);
    QFETCH(QByteArray, usrLib);
    QFETCH(QString, explanation);
    QTemporaryDir dir;
    const QStringList files{dir.filePath(QStringLiteral("etc-os-release")),
                            dir.filePath(QStringLiteral("usr-lib-os-release"))};
    // An empty row value means the file is not written at all, so InstallationHelp meets a missing
    // file rather than an empty one.
    if (!etc.isEmpty())
        TestFiles::writeBytes(files[0], etc);
    if (!usrLib.isEmpty())
        TestFiles::writeBytes(files[1], usrLib);

    // Built without a StartupCheck, because only the dialog text is checked here.
    const InstallationHelp help(InstallationHelp::System::Linux, kBrewLocations, files);

    QCOMPARE(help.dialog().explanation, explanation);
}

void TestStartupCheck::answerOpensPageBySystemAndBrewPresence_data()
{
    QTest::addColumn<InstallationHelp::System>("system");
    QTest::addColumn<MessageDialog::Button>("answer");
    QTest::addColumn<bool>("brewAtFirst");
    QTest::addColumn<bool>("brewAtSecond");
    QTest::addColumn<QString>("expectedUrl"); // empty: nothing opened

    const auto mac = InstallationHelp::System::MacOS;
    const auto linux = InstallationHelp::System::Linux;
    const auto help = MessageDialog::Button::Action;
    const QString formula = QStringLiteral("https://formulae.brew.sh/formula/ghostscript");
    const QString home = QStringLiteral("https://brew.sh");
    const QString download = QStringLiteral("https://ghostscript.com/releases/gsdnld.html");
    // On macOS the help answer opens the brew formula page when brew exists at either listed
    // place, and the brew home page otherwise. On Linux it opens the Ghostscript download page
    // whether or not brew exists, and Later opens nothing.
    QTest::newRow("help, brew at the first place") << mac << help << true << false << formula;
    QTest::newRow("help, brew at the second place only") << mac << help << false << true << formula;
    QTest::newRow("help, brew at both") << mac << help << true << true << formula;
    QTest::newRow("help, no brew") << mac << help << false << false << home;
    QTest::newRow("later") << mac << MessageDialog::Button::AlternateAction << true << true
                           << QString();
    QTest::newRow("Linux: help") << linux << help << false << false << download;
    QTest::newRow("Linux: help, brew present") << linux << help << true << true << download;
    QTest::newRow("Linux: later") << linux << MessageDialog::Button::AlternateAction << false
                                  << false << QString();
}

void TestStartupCheck::answerOpensPageBySystemAndBrewPresence()
{
    QFETCH(InstallationHelp::System, system);
    QFETCH(MessageDialog::Button, answer);
    QFETCH(bool, brewAtFirst);
    QFETCH(bool, brewAtSecond);
    QFETCH(QString, expectedUrl);

    QTemporaryDir dir;
    // Both directories are made in every row, so the two brew paths differ only in whether the
    // file exists.
    QDir(dir.path()).mkpath(QStringLiteral("first"));
    QDir(dir.path()).mkpath(QStringLiteral("second"));
    const QStringList brewLocations{dir.filePath(QStringLiteral("first/brew")),
                                    dir.filePath(QStringLiteral("second/brew"))};
    if (brewAtFirst)
        TestFiles::writeScript(brewLocations[0], "exit 0\n");
    if (brewAtSecond)
        TestFiles::writeScript(brewLocations[1], "exit 0\n");
    ScriptedPresenter dialogs({answer});
    RecordingUrlOpener urls;
    // The os-release path is never written, so no distribution data affects these rows; only the
    // page chosen matters.
    StartupCheck check(
        dialogs, urls,
        InstallationHelp(system, brewLocations, {dir.filePath(QStringLiteral("os-release"))}));

    // A single missing candidate is enough to make the check show the dialog.
    QVERIFY(runCheck(check, {dir.filePath(QStringLiteral("no-gs"))}));

    QCOMPARE(dialogs.shown.size(), 1);
    if (expectedUrl.isEmpty()) {
        QVERIFY(urls.opened.isEmpty());
    } else {
        // Exactly one URL is expected, not just one that matches.
        QCOMPARE(urls.opened, QList<QUrl>{QUrl(expectedUrl)});
    }
}

void TestStartupCheck::failingBrowserIsReportedAndEndsTheCheck()
{
    class FailingUrlOpener : public UrlOpener
    {
    public:
        // Stands for a system with no usable browser.
        void showUrl(const QUrl &) override { throw std::runtime_error("Kein Browser"); }
    } urls;
    // Answering with the help button makes the check call the throwing opener.
    ScriptedPresenter dialogs({MessageDialog::Button::Action});
    QTemporaryDir dir;
    // Built with the default InstallationHelp; the test relies only on the help answer reaching
    // showUrl.
    StartupCheck check(dialogs, urls);
    QSignalSpy failures(&check, &StartupCheck::failed);

    // runCheck still passes, so the exception ends the check with a single finished signal instead
    // of escaping or leaving it running.
    QVERIFY(runCheck(check, {dir.filePath(QStringLiteral("no-gs"))}));

    QCOMPARE(failures.size(), 1);
    // The exception's own words are written for programmers, not shown.
    QCOMPARE(failures.first().first().toString(),
             QStringLiteral("Ein unerwarteter interner Fehler ist aufgetreten."));
}

void TestStartupCheck::checkGoesOnFromTheAnswerOnly()
{
    QTemporaryDir dir;
    ScriptedPresenter dialogs({MessageDialog::Button::Action});
    // The queued answer is held back, so the dialog stays open until press() releases it.
    dialogs.holdAnswers();
    RecordingUrlOpener urls;
    StartupCheck check(dialogs, urls,
                       InstallationHelp(InstallationHelp::System::Linux, kBrewLocations,
                                        {dir.filePath(QStringLiteral("os-release"))}));
    QSignalSpy finished(&check, &StartupCheck::finished);

    check.start({dir.filePath(QStringLiteral("no-gs"))});
    // Spins the event loop until the dialog is open, because the probe finishes asynchronously.
    QTRY_COMPARE(dialogs.openDialogs(), 1);

    // The help is on screen: events go on, the check waits.
    QVERIFY(TestEvents::timerAndChildProcessArrive());
    QVERIFY(check.isRunning());
    QVERIFY(finished.isEmpty());
    QVERIFY(urls.opened.isEmpty());

    QVERIFY(dialogs.press());
    QVERIFY(urls.opened.isEmpty()); // the answer comes from the event loop
    // The answer, delivered later by the event loop, lets the check go on; finished must follow
    // within 5 s.
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    QVERIFY(!check.isRunning());
    // With no os-release file, the Linux help still opens the download page.
    QCOMPARE(urls.opened,
             QList<QUrl>{QUrl(QStringLiteral("https://ghostscript.com/releases/gsdnld.html"))});
    QCOMPARE(dialogs.shown.size(), 1);
}

void TestStartupCheck::aProbeRunAheadIsToldOnlyOnceTheCheckStarts_data()
{
    QTest::addColumn<bool>("working");
    QTest::newRow("Ghostscript answers") << true;
    QTest::newRow("no Ghostscript") << false;
}

void TestStartupCheck::aProbeRunAheadIsToldOnlyOnceTheCheckStarts()
{
    QFETCH(bool, working);
    QTemporaryDir dir;
    // Counts its runs: the check must not run the candidates again.
    const QString runs = dir.filePath(QStringLiteral("runs"));
    // Each run appends a line to the runs file, so its content counts how often the impostor was
    // started.
    const QString impostor = dir.filePath(QStringLiteral("gs"));
    TestFiles::writeScript(impostor, "echo run >> '" + runs.toUtf8() + "'; echo 'another tool'\n");
    // With a working candidate the runs file is never written, so the count is checked only for
    // the impostor.
    const QString candidate = working ? TestFiles::realGhostscript() : impostor;
    QVERIFY(!candidate.isEmpty());
    WatchingPresenter dialogs({MessageDialog::Button::AlternateAction});
    RecordingUrlOpener urls;
    StartupCheck check(dialogs, urls,
                       InstallationHelp(InstallationHelp::System::Linux, kBrewLocations,
                                        {dir.filePath(QStringLiteral("os-release"))}));
    dialogs.check = &check;
    // The probe is looked up as a child of the check, so spying on it shows how many times probing
    // ran.
    auto *probe = check.findChild<GhostscriptProbe *>();
    QVERIFY(probe != nullptr);
    QSignalSpy probed(probe, &GhostscriptProbe::finished);
    QSignalSpy finished(&check, &StartupCheck::finished);

    // Starts probing before start(); the check must keep the verdict to itself until it is
    // started.
    check.probeAhead({candidate});
    QVERIFY(probed.wait(30000));
    // The verdict is in, and nothing of it is told before the check starts.
    QVERIFY(TestEvents::timerAndChildProcessArrive());
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(finished.isEmpty());
    QVERIFY(!check.isRunning());

    // Given the same candidates, start() is expected to use the verdict already reached instead of
    // probing again.
    check.start({candidate});
    QVERIFY(check.isRunning());
    QVERIFY(finished.isEmpty()); // told after start() has returned
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    // The found state must match the verdict reached ahead of start(), in both rows.
    QCOMPARE(check.ghostscriptFound(), working);
    QCOMPARE(dialogs.shown.size(), working ? 0 : 1);
    QCOMPARE(dialogs.runningWhileShown, working ? QList<bool>{} : QList<bool>{true});
    // One probe in total shows that start() launched no second run.
    QCOMPARE(probed.size(), 1);
    if (!working)
        QCOMPARE(TestFiles::readBytes(runs), QByteArray("run\n"));
}

QTEST_GUILESS_MAIN(TestStartupCheck)
#include "tst_StartupCheck.moc"
