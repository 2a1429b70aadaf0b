/*
 * Drives the main window, Window1, with real events, real files and a real Ghostscript. It checks
 * the window's fixed layout, drops, the start-up Ghostscript check, File › Open…, the font
 * overview button, the PDF menu, cancelling and closing. Each test builds a Window1Services with
 * services(), which wires in the scripted dialog presenter, the recording URL opener and the
 * cancelling save chooser, and then overrides fields such as probeCandidates, dropCandidates or
 * openChooser before it constructs the window. openWindow shows the window and waits for its
 * opened signal, which marks the end of the start-up check; tests that watch the check itself show
 * the window by hand instead. init points QSettings at a fresh temporary folder before every test,
 * so a remembered folder or PDF kind never carries from one test into the next.
 */
#include "ui/Window1.h"

#include "convert/job/ConversionJob.h"
#include "install/InstallationHelp.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/ProgramSettings.h"
#include "platform/text/Translations.h"
#include "ui/DropCanvas.h"
#include "ui/MainMenuBar.h"
#include "ui/PictureCache.h"

#include "ScopedVariable.h"
#include "ScriptedPresenter.h"
#include "ScriptedSaveChooser.h"
#include "TestEvents.h"
#include "TestFiles.h"
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Collects every URL the window asks to show, so the installation help's link can be compared
// without starting a browser; init empties the list before each test.
class RecordingUrlOpener : public UrlOpener
{
public:
    void showUrl(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

// Throws from showUrl so that a window handler fails while it runs;
// handlerExceptionIsShownAsStopDialog checks that this becomes a generic Stop dialog and that the
// window keeps working.
class FailingUrlOpener : public UrlOpener
{
public:
    void showUrl(const QUrl &) override { throw std::runtime_error("Kein Browser eingerichtet"); }
};

// Answers the open dialog as a person would, with the files to pick in turn
// (none: cancel), from the event loop as the real dialog does. Keeps the
// folder each dialog started in and the filters it offered.
class ScriptedOpenChooser : public OpenFilesChooser
{
public:
    // The answers are used front first, one list per dialog; once they run out, every further
    // dialog is answered with an empty list, which the window takes as a cancel.
    explicit ScriptedOpenChooser(QList<QStringList> answers = {}) : m_answers(std::move(answers)) {}
    void openFilesDialog(const QString &folder, const QStringList &filters, Chosen chosen) override
    {
        // One entry per call, in order; fileOpenRemembersTheFolder compares these start folders
        // across a cancel, a choice and a new window.
        folders.append(folder);
        // Only the filters of the latest call are kept, which is enough because every call from
        // the window is expected to offer the same list.
        offeredFilters = filters;
        const QStringList answer = m_answers.isEmpty() ? QStringList() : m_answers.takeFirst();
        // The answer goes through a queued call on qApp, so openFilesDialog returns before chosen
        // runs. Without the queue the window would get the chosen files while still inside its own
        // trigger handler, and the check that a double trigger opens one dialog would prove
        // nothing.
        QMetaObject::invokeMethod(
            qApp, [chosen = std::move(chosen), answer] { chosen(answer); }, Qt::QueuedConnection);
    }
    QStringList folders;
    QStringList offeredFilters;

private:
    QList<QStringList> m_answers;
};

// Relative luminance and contrast ratio of sRGB colours, as accessibility
// guidelines define them.
double luminance(const QColor &colour)
{
    // sRGB transfer curve: components at or below 0.04045 scale linearly by 1/12.92, and larger
    // ones follow the 2.4 power; for example 0.5 gives (0.555/1.055)^2.4, about 0.214.
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white gives a luminance of 1.0 and black 0.0.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The brighter luminance always goes on top, so the ratio is at least 1 whatever the argument
    // order. Black on white gives (1 + 0.05) / (0 + 0.05) = 21, the largest possible value, which
    // is why legibility starts its worst value at 21.0.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a label's text stands against what is really behind it in the painted
// window: the window is grabbed with the label and without it; the pixels
// that differ are the glyphs, and the grab without the label gives what lies
// behind each of them. Returns the least contrast between the label's text
// colour and those pixels; 0 when the label paints no text or not in its
// text colour.
double legibility(QWidget &window, QLabel &label, QString &detail)
{
    // The label's rectangle in window coordinates, so that both grabs cover exactly the same
    // pixels and can be compared pixel by pixel.
    const QRect frame(label.mapTo(&window, QPoint(0, 0)), label.size());
    // Both grabs are converted to RGB32 so that pixelColor compares like with like, with no alpha
    // or format differences between the two images.
    const QImage with = window.grab(frame).toImage().convertToFormat(QImage::Format_RGB32);
    // The label is hidden only for the second grab and shown again at once, so the checks that
    // follow see the window as it was.
    label.hide();
    const QImage without = window.grab(frame).toImage().convertToFormat(QImage::Format_RGB32);
    label.show();
    // The text colour is taken from the label's foreground role, so a palette set on the label
    // itself and one inherited from the application both count.
    const QColor text = label.palette().color(label.foregroundRole());
    double worst = 21.0;
    int glyphPixels = 0;
    int inTextColour = 0;
    QColor worstBehind;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QColor painted = with.pixelColor(x, y);
            const QColor behind = without.pixelColor(x, y);
            // A pixel the label does not change is background; only changed pixels count as glyph
            // pixels.
            if (painted == behind)
                continue;
            // glyphPixels also counts antialiased edge pixels, whose colour lies between the text
            // and the background.
            ++glyphPixels;
            // A pixel whose summed channel difference from the text colour is 12 or less counts as
            // painted in that colour; with black text, a pixel of (5, 4, 3) sums to 12 and counts,
            // while a grey edge pixel does not.
            if (std::abs(painted.red() - text.red()) + std::abs(painted.green() - text.green()) +
                    std::abs(painted.blue() - text.blue()) <=
                12)
                ++inTextColour;
            // Contrast is taken between the text colour and the background behind each glyph
            // pixel, not the painted pixel itself, so soft glyph edges do not lower the result.
            if (contrast(text, behind) < worst) {
                worst = contrast(text, behind);
                worstBehind = behind;
            }
        }
    }
    // detail ends up in the failure message, so a failing row names the text colour, the worst
    // background and both counts.
    detail = QStringLiteral("text %1, worst behind %2, %3 glyph pixels, %4 in the text colour")
                 .arg(text.name(), worstBehind.name())
                 .arg(glyphPixels)
                 .arg(inTextColour);
    // With 50 changed pixels or fewer, or 10 or fewer in the text colour, the label either painted
    // almost nothing or painted in a colour other than its palette's; 0 then fails the 4.5
    // threshold the test asks for.
    return glyphPixels > 50 && inTextColour > 10 ? worst : 0.0;
}

// A dark palette installed application-wide, light text on a dark window. Highlighted text takes
// the window colour so that it stays readable on the light highlight.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x20, 0x21, 0x24);
    const QColor text(0xe8, 0xea, 0xed);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3c, 0x40, 0x43));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x8a, 0xb4, 0xf8));
    palette.setColor(QPalette::HighlightedText, window);
    return palette;
}

// A fontconfig set-up that knows only the given URW fonts.
class FontconfigFixture
{
public:
    // Copies the named URW Type 1 files from the system's urw-base35 folder into a private fonts
    // folder, then writes a fonts.conf that lists only that folder, with a cache folder of its
    // own.
    explicit FontconfigFixture(const QStringList &urwFiles)
    {
        const QString fonts = m_dir.filePath(QStringLiteral("fonts"));
        QDir().mkpath(fonts);
        for (const QString &file : urwFiles)
            QFile::copy(QStringLiteral("/usr/share/fonts/type1/urw-base35/") + file,
                        fonts + QLatin1Char('/') + file);
        const QString config = m_dir.filePath(QStringLiteral("fonts.conf"));
        TestFiles::writeBytes(config, QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>"
                                                     "<dir>%1</dir><cachedir>%2</cachedir>"
                                                     "</fontconfig>\n")
                                          .arg(fonts, m_dir.filePath(QStringLiteral("cache")))
                                          .toUtf8());
        // FONTCONFIG_FILE is set last, once the file it names has been written, and for as long as
        // the fixture lives.
        m_variable.emplace("FONTCONFIG_FILE", QFile::encodeName(config));
    }
    QString path() const { return m_dir.path(); }

private:
    // Declared before m_variable, so it is destroyed after it: the variable goes first, then the
    // folder holding the fonts and the config is removed.
    QTemporaryDir m_dir;
    std::optional<ScopedVariable> m_variable;
};

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    // Installs itself as the widget's event filter in its constructor, so a counter made before
    // show also counts the first paints of the exposed window.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only paint events count, such as those that follow update() or exposure.
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes every event, paints included, on to the widget, so the counting
        // changes nothing the widget draws.
        return false;
    }
};

// Each path becomes a file URL; an empty list gives data with no URLs. The caller owns the
// returned object, and the callers here wrap it in a unique_ptr.
QMimeData *filesMime(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Four 40 × 10 quadrants in an 80 × 20 image. Stretched to the 410 × 380 canvas, each quadrant
// covers about 205 × 190, so the canvas centre at (205, 190) is where the four colours meet.
QImage quadrantPicture()
{
    // Four times as wide as high: far from the canvas's own shape.
    QImage picture(80, 20, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 40, 10, Qt::red);
    painter.fillRect(40, 0, 40, 10, Qt::blue);
    painter.fillRect(0, 10, 40, 10, Qt::green);
    painter.fillRect(40, 10, 40, 10, Qt::yellow);
    return picture;
}

// The processes whose command line names the text (Linux only; elsewhere none).
QStringList processesMentioning(const QString &text)
{
    QStringList found;
#ifdef Q_OS_LINUX
    // Every folder under /proc is tried, process or not; folders without a readable cmdline fail
    // to open and are skipped.
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString dir = entries.next();
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        // cmdline holds the arguments separated by NUL bytes, and contains matches the text
        // anywhere in them, so part of a path or a bare file name is enough.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toUtf8()))
            found.append(dir);
    }
#else
    Q_UNUSED(text);
#endif
    return found;
}

} // namespace

// QtTest runs initTestCase once, then init before each slot below, in the order they are declared;
// each _data slot supplies the rows for the slot of the same name.
class TestWindow1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void windowHasItsFixedShape();
    void controlsHaveTheirFramesTextsAndFonts_data();
    void controlsHaveTheirFramesTextsAndFonts();
    void dropReachesTheDropIntake_data();
    void dropReachesTheDropIntake();
    void dropsArrivingTogetherAreHandledOneAfterTheOther();
    void dropDuringAHandlersDialogIsNotTaken();
    void logoIsStretchedOverTheWholeCanvas();
    void missingLogoLeavesZoneBlankUntilItTurnsUp();
    void shippedLogoOpensByName();
    void openingOffersInstallationHelpWithoutGhostscript();
    void openingPaintsFirstAndHoldsDropsUntilTheCheckEnds();
    void dropDuringTheStartUpCheckRunsOnceItEnds_data();
    void dropDuringTheStartUpCheckRunsOnceItEnds();
    void labelsAreLegibleInLightAndDarkAppearance_data();
    void labelsAreLegibleInLightAndDarkAppearance();
    void dropZoneTellsAScreenReaderWhatItIsFor();
    void handlerExceptionIsShownAsStopDialog();
    void slowConversionShowsProgressAndCanBeCancelled();
    void closingEndsTheEventLoopWithZero();
    void closingWhileGhostscriptRunsStopsItAndLeavesNothing();
    void buttonWritesTheSampleSheetAndShowsTheCount();
    void sheetThatCannotBeWrittenIsToldBeforeTheWindowTakesFilesAgain();
    void fileOpenShowsTheDialogFromMenuAndShortcut();
    void fileOpenConvertsTheChosenFile();
    void fileOpenConvertsEveryChosenFile();
    void fileOpenRemembersTheFolder();
    void fileOpenIsOffWhileTheWindowIsBusy();
    void windowTakesFilesWhileGhostscriptRuns();
    void filesHandedOverOrDroppedDuringTheFontOverviewWaitForIt();
    void substitutesAreNamedAsTheQuestionNamedThem();
    void pdfMenuChoiceIsExclusiveKeptAndUsedForEveryWayIn();

private:
    // With logo left as nullptr the window uses its own logo;
    // labelsAreLegibleInLightAndDarkAppearance passes nullptr for its "logo" rows and a cache of a
    // missing file for the others.
    Window1Services services(ScriptedPresenter &dialogs, PictureCache *logo = nullptr);
    void openWindow(Window1 &window);

    RecordingUrlOpener m_urls;
    ScriptedSaveChooser m_chooser; // cancels every time
    PictureCache m_testLogo{QString()};
    // Optional so that init can replace it with a new temporary folder for each test; emplace
    // destroys the previous folder first.
    std::optional<QTemporaryDir> m_settings;
};

// Runs once before every test, so all compared texts are the German ones.
void TestWindow1::initTestCase()
{
    // As the window's application does: the German forms of counted texts.
    InstallTranslations(*QCoreApplication::instance(), QLocale(QLocale::German));
}

void TestWindow1::init()
{
    m_urls.opened.clear();
    // A fresh chooser drops whatever the previous test recorded in shown.
    m_chooser = ScriptedSaveChooser();
    // Each test starts with settings of its own, none remembered.
    m_settings.emplace();
    // Both formats point at the new folder, so whichever one the program's settings use writes
    // there; setPath affects only the QSettings objects made after it.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_settings->path());
}

Window1Services TestWindow1::services(ScriptedPresenter &dialogs, PictureCache *logo)
{
    // Only the fields these tests rely on are set; the rest keep Window1Services's defaults.
    Window1Services services;
    services.dialogs = &dialogs;
    services.urls = &m_urls;
    services.saveChooser = &m_chooser;
    services.logo = logo;
    // The real Ghostscript as the only candidate, so the start-up check passes unless a test
    // replaces this list.
    services.probeCandidates = {TestFiles::realGhostscript()};
    return services;
}

void TestWindow1::openWindow(Window1 &window)
{
    // The spy is made before show so that an opened emitted during show is not missed; if it has
    // already fired, its size is 1 and no wait is needed, otherwise the wait lasts up to 10 s.
    QSignalSpy opened(&window, &Window1::opened);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(opened.size() == 1 || opened.wait(10000));
}

void TestWindow1::windowHasItsFixedShape()
{
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs));
    openWindow(window);

    QCOMPARE(window.windowTitle(), QStringLiteral("Drop File here"));
    QCOMPARE(window.centralWidget()->size(), QSize(410, 526));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    // The close button is the only title-bar control; minimise, maximise and full screen are all
    // off.
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowFullscreenButtonHint));
    // Built in this order, which is also the order in which they lie on each other.
    const QList<QWidget *> controls =
        window.centralWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QStringList order;
    for (const QWidget *control : controls)
        order << control->objectName();
    QCOMPARE(order, (QStringList{"Canvas1", "Button1", "Label2"}));
    // Label1 is a child of the canvas, so it lies on the drop zone rather than beside it.
    QCOMPARE(window.Label1()->parentWidget(), window.Canvas1());
    QVERIFY(window.Button1()->isDefault());
    // The canvas never takes keyboard focus, so the Return key reaches the default button.
    QCOMPARE(window.Canvas1()->focusPolicy(), Qt::NoFocus);
    QVERIFY(window.Canvas1()->acceptDrops());
    QVERIFY(dialogs.shown.isEmpty());
}

// The pixelSize column is read only for labels: the canvas row carries -1, and for the button row
// the font is compared with the application's font for push buttons instead.
void TestWindow1::controlsHaveTheirFramesTextsAndFonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize"); // 0: the system's size

    QTest::newRow("Canvas1") << "Canvas1" << QRect(0, 0, 410, 380) << QString() << -1;
    QTest::newRow("Label1") << "Label1" << QRect(0, 20, 410, 44)
                            << "Drop a PostScript file here to convert" << 20;
    QTest::newRow("Label2")
        << "Label2" << QRect(51, 392, 307, 98)
        << QString::fromUtf8(
               "Diese Anwendung verwendet Ghostscript zur Konvertierung von PostScript-"
               "Dateien nach PDF. Ghostscript ist ein separates Programm und wird nicht "
               "mit dieser Anwendung ausgeliefert. Ghostscript wird von Artifex "
               "Software, Inc. entwickelt.")
        << 12;
    QTest::newRow("Button1") << "Button1" << QRect(51, 494, 304, 20)
                             << QString::fromUtf8("PostScript - Font\u00fcbersicht") << 0;
}

void TestWindow1::controlsHaveTheirFramesTextsAndFonts()
{
    QFETCH(QString, name);
    QFETCH(QRect, frame);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs));
    openWindow(window);

    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control != nullptr);
    // geometry is in the parent's coordinates: the canvas, Button1 and Label2 relative to the
    // central widget, and Label1 relative to the canvas.
    QCOMPARE(control->geometry(), frame);
    QVERIFY(control->isVisible());
    QVERIFY(control->isEnabled());
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pixelSize(), pixelSize);
        QVERIFY(!label->font().bold() && !label->font().italic() && !label->font().underline());
        // Only the horizontal part of the alignment is compared; the vertical part is left free.
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(label->wordWrap());
        // Black on the label's own palette, whatever the application palette is.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        QCOMPARE(button->text(), text);
        // The button keeps the application's font for buttons rather than a font set of its own.
        QCOMPARE(button->font(), QApplication::font(button));
    }
}

// accepted is what the drop itself returns; the message column is the one dialog expected
// afterwards.
void TestWindow1::dropReachesTheDropIntake_data()
{
    QTest::addColumn<QStringList>("files");     // made in a temporary folder
    QTest::addColumn<QList<QUrl>>("otherUrls"); // added after the files
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message"); // empty: no dialog
    QTest::addColumn<QString>("pdf");     // expected next to the input

    // An upper-case extension and a space in the name: the PDF is expected beside the input with
    // the space kept and a lower-case .pdf.
    QTest::newRow("PostScript becomes PDF")
        << QStringList{"Mein Bericht.PS"} << QList<QUrl>{} << true << QStringLiteral("Erfolg!")
        << QStringLiteral("Mein Bericht.pdf");
    // The drop takes any local file and refuses it only later, with a dialog, rather than refusing
    // the drag.
    QTest::newRow("any file is taken, then refused")
        << QStringList{"notizen.ps.txt"} << QList<QUrl>{} << true
        << QStringLiteral("Keine PostScript-Datei") << QString();
    // Several files are a batch: the picture is skipped, the document converted.
    QTest::newRow("several files are a batch")
        << QStringList{"bild.png", "hello.ps"} << QList<QUrl>{} << true
        << QStringLiteral("Konvertierung abgeschlossen") << QString();
    // With no local file among the URLs, text alone or a web link, the drop is refused and no
    // dialog follows.
    QTest::newRow("no files: text only")
        << QStringList{} << QList<QUrl>{} << false << QString() << QString();
    QTest::newRow("no files: a web link")
        << QStringList{} << QList<QUrl>{QUrl("https://example.org/a.ps")} << false << QString()
        << QString();
}

void TestWindow1::dropReachesTheDropIntake()
{
    QFETCH(QStringList, files);
    QFETCH(QList<QUrl>, otherUrls);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QFETCH(QString, pdf);

    QTemporaryDir dir;
    QStringList paths;
    for (const QString &name : files) {
        paths << dir.filePath(name);
        // Every file gets the PostScript fixture's bytes whatever its name, so a refusal or a skip
        // can come only from the name, as with bild.png.
        TestFiles::writeBytes(paths.last(), TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    }
    std::unique_ptr<QMimeData> data(filesMime(paths));
    // Web links are used only in the rows without files, so the files rows carry file URLs alone.
    if (paths.isEmpty())
        data->setUrls(otherUrls);
    // Every drop also carries text, so the window must prefer the URLs and ignore the text when
    // there are none.
    data->setText(QStringLiteral("dragged text"));
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs));
    openWindow(window);

    QCOMPARE(DropOn(window.Canvas1(), *data), accepted);

    if (message.isEmpty()) {
        // With no dialog expected, the test waits 200 ms so that a late dialog would still be
        // caught.
        QTest::qWait(200);
        QVERIFY(dialogs.shown.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.isEmpty(), 30000);
    // After the first dialog another 100 ms, so that a second dialog would fail the count that
    // follows.
    QTest::qWait(100);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().message, message);
    if (!pdf.isEmpty()) {
        // The success explanation ends with the PDF's full path.
        QVERIFY2(dialogs.shown.first().explanation.endsWith(dir.filePath(pdf)),
                 qPrintable(dialogs.shown.first().explanation));
        // The hello.ps fixture converts to two pages, a check that the real content arrived.
        QCOMPARE(TestFiles::pdfPageCount(dir.filePath(pdf)), 2);
    }
}

void TestWindow1::dropsArrivingTogetherAreHandledOneAfterTheOther()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("hello.ps"));
    TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs));
    openWindow(window);

    std::unique_ptr<QMimeData> first(filesMime({input}));
    // x.txt is never written; the refusal expected for it still follows.
    std::unique_ptr<QMimeData> second(filesMime({dir.filePath(QStringLiteral("x.txt"))}));
    QVERIFY(DropOn(window.Canvas1(), *first));
    QVERIFY(DropOn(window.Canvas1(), *second));

    // Had the second started while the first waited for Ghostscript, its
    // refusal would have come first.
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.shown.size() >= 2, 30000);
    QTest::qWait(100);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown.at(0).message, QStringLiteral("Erfolg!"));
    QCOMPARE(dialogs.shown.at(1).message, QStringLiteral("Keine PostScript-Datei"));
}

void TestWindow1::dropDuringAHandlersDialogIsNotTaken()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("hello.ps"));
    TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    std::unique_ptr<QMimeData> other(filesMime({dir.filePath(QStringLiteral("x.txt"))}));
    ScriptedPresenter dialogs;
    // Answers wait until press(), so the success dialog stays open while the second drop arrives.
    dialogs.holdAnswers();
    Window1 window(services(dialogs));
    openWindow(window);

    std::unique_ptr<QMimeData> data(filesMime({input}));
    QVERIFY(DropOn(window.Canvas1(), *data));
    // openDialogs() == 1 means the success dialog is up and still unanswered.
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.openDialogs() == 1, 30000);
    // While the success dialog is up, another file lands on the window and
    // the loop goes round before the person presses OK; nor can File › Open…
    // put a second dialog on the window.
    QVERIFY(!window.FileOpen()->isEnabled());
    // Whether this drop is accepted is not checked; only that it leads to no dialog of its own
    // later.
    DropOn(window.Canvas1(), *other);
    QTest::qWait(100);
    QVERIFY(dialogs.press());
    QTest::qWait(200);

    // Had the second drop been taken, its refusal would have made a second dialog after the press.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().message, QStringLiteral("Erfolg!"));
}

void TestWindow1::logoIsStretchedOverTheWholeCanvas()
{
    QTemporaryDir dir;
    const QString picturePath = dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(quadrantPicture().save(picturePath));
    PictureCache logo(picturePath);
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs, &logo));
    openWindow(window);

    // Canvas1 is grabbed alone, so its pixels start at its own origin.
    const QImage canvas = window.Canvas1()->grab().toImage();
    QCOMPARE(canvas.size(), QSize(410, 380));
    // Each corner shows its own quadrant, and the middle lines split the canvas
    // in halves: the picture is scaled in each direction on its own.
    const struct {
        QPoint at;
        QColor colour;
    } samples[] = {
        {{1, 1}, Qt::red},        {{408, 1}, Qt::blue},     {{1, 378}, Qt::green},
        {{408, 378}, Qt::yellow}, {{195, 180}, Qt::red},    {{215, 180}, Qt::blue},
        {{195, 200}, Qt::green},  {{215, 200}, Qt::yellow}, {{100, 100}, Qt::red},
    };
    // The failure message names the point and the colour actually found there.
    for (const auto &sample : samples)
        QVERIFY2(canvas.pixelColor(sample.at) == sample.colour,
                 qPrintable(QStringLiteral("at %1,%2: %3")
                                .arg(sample.at.x())
                                .arg(sample.at.y())
                                .arg(canvas.pixelColor(sample.at).name())));
}

// The logo file does not exist yet; the canvas must paint only the window background.
void TestWindow1::missingLogoLeavesZoneBlankUntilItTurnsUp()
{
    QTemporaryDir dir;
    const QString picturePath = dir.filePath(QStringLiteral("later.png"));
    PictureCache logo(picturePath);
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs, &logo));
    openWindow(window);

    // The central widget's Window colour is what the canvas shows when it paints no picture.
    const QColor background = window.centralWidget()->palette().color(QPalette::Window);
    QCOMPARE(window.Canvas1()->grab().toImage().pixelColor(5, 5), background);
    QCOMPARE(window.Canvas1()->grab().toImage().pixelColor(200, 300), background);

    const QString input = dir.filePath(QStringLiteral("hello.ps"));
    TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    std::unique_ptr<QMimeData> data(filesMime({input}));
    // A drop still converts while the drop zone shows no logo.
    QVERIFY(DropOn(window.Canvas1(), *data));
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.isEmpty(), 30000);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().message, QStringLiteral("Erfolg!"));

    // A picture that appears later is found on the next paint.
    QVERIFY(quadrantPicture().save(picturePath));
    // The grab paints the canvas again, and that paint finds the picture just saved.
    QCOMPARE(window.Canvas1()->grab().toImage().pixelColor(5, 5), QColor(Qt::red));
}

void TestWindow1::shippedLogoOpensByName()
{
    const QImage *logo = PictureCache::logo().picture();
    QVERIFY(logo != nullptr);
    QVERIFY(logo->width() >= 410 && logo->height() >= 380);
    // The same picture every time: it is opened once.
    QCOMPARE(PictureCache::logo().picture(), logo);
    // The offscreen screen has one pixel per point: the picture at the drop
    // zone's size, whose double for sharper screens is rendered alongside.
    QCOMPARE(logo->size(), QSize(410, 380));
    // The doubled picture is twice the size in each direction, 820 × 760 for the 410 × 380 drop
    // zone.
    QCOMPARE(QImage(QStringLiteral(":/Pagora@2x.png")).size(), QSize(820, 760));
}

void TestWindow1::openingOffersInstallationHelpWithoutGhostscript()
{
    QTemporaryDir dir;
    // The first dialog is answered with its action button, which opens the help page through
    // m_urls.
    ScriptedPresenter dialogs({MessageDialog::Button::Action});
    Window1Services noGhostscript = services(dialogs);
    // Neither candidate path exists, so the probe finds no Ghostscript and the check cannot use an
    // installed package manager.
    noGhostscript.probeCandidates = {dir.filePath(QStringLiteral("gs"))};
    noGhostscript.brewLocations = {dir.filePath(QStringLiteral("brew"))};
    noGhostscript.osReleaseFiles = {dir.filePath(QStringLiteral("os-release"))};
    // The os-release file names a Red Hat–like family, so off macOS the help must give that
    // family's install command.
    TestFiles::writeBytes(noGhostscript.osReleaseFiles.first(), "ID=\"rocky\"\nID_LIKE=\"rhel\"\n");
    Window1 window(noGhostscript);
    openWindow(window);

    // Exactly one dialog: the help, answered at once, with no second dialog after its link was
    // opened.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().message, QStringLiteral("Ghostscript nicht gefunden"));
    QCOMPARE(dialogs.shown.first().iconType, MessageDialog::Icon::Caution);
    if (InstallationHelp::thisSystem() == InstallationHelp::System::MacOS) {
        QVERIFY(dialogs.shown.first().explanation.endsWith(
            QStringLiteral("\n   brew install ghostscript")));
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(QStringLiteral("https://brew.sh"))});
    } else {
        QVERIFY(dialogs.shown.first().explanation.endsWith(
            QStringLiteral("\n   sudo dnf install ghostscript")));
        QCOMPARE(m_urls.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://ghostscript.com/releases/gsdnld.html"))});
    }
}

void TestWindow1::openingPaintsFirstAndHoldsDropsUntilTheCheckEnds()
{
    QTemporaryDir dir;
    // A candidate that takes its time and then fails: the help follows.
    const QString slow = dir.filePath(QStringLiteral("slow-gs"));
    // The probe sleeps one second and then fails, so the check lasts long enough to watch and ends
    // with the help.
    TestFiles::writeScript(slow, "sleep 1; exit 1\n");
    std::unique_ptr<QMimeData> other(filesMime({dir.filePath(QStringLiteral("x.txt"))}));
    // The help is answered with its alternate button, "Später", which closes it without opening a
    // page.
    ScriptedPresenter dialogs({MessageDialog::Button::AlternateAction});
    dialogs.holdAnswers();
    Window1Services slowProbe = services(dialogs);
    slowProbe.probeCandidates = {slow};
    Window1 window(slowProbe);
    // Installed before show, so the first paints of the exposed window already count.
    PaintCounter paints(window.Canvas1());
    QSignalSpy opened(&window, &Window1::opened);
    QElapsedTimer clock;
    clock.start();

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // While the probe runs the window is painted and answers; it takes a
    // drop, which waits for the check, but no press of the button.
    QTest::qWait(300);
    // Busy during the check: drops are queued, and the button and File › Open… do nothing.
    QVERIFY(window.isBusy());
    QVERIFY(opened.isEmpty());
    QVERIFY(paints.count > 0);
    // The drop is taken by the platform's drop path while the check runs; its refusal comes only
    // after the check.
    QVERIFY(PlatformDropFiles(window.Canvas1(), {dir.filePath(QStringLiteral("x.txt"))}));
    // This click must leave no trace: after the check, only the two drops' refusals appear.
    QTest::mouseClick(window.Button1(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.openDialogs(), 1, 15000);
    // The help cannot appear before the probe's one-second sleep has passed, so the check waited
    // for the probe's answer.
    QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));

    // While the help is open the window is painted and events go on; a file
    // that lands on it waits too, and File › Open… is off, until the person
    // presses "Später".
    const int paintsAtHelp = paints.count;
    window.Canvas1()->update();
    QVERIFY(TestEvents::timerAndChildProcessArrive());
    QTRY_VERIFY(paints.count > paintsAtHelp);
    QVERIFY(window.isBusy());
    QVERIFY(!window.FileOpen()->isEnabled());
    QVERIFY(DropOn(window.Canvas1(), *other));
    QTest::qWait(100);
    QVERIFY(opened.isEmpty());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().message, QStringLiteral("Ghostscript nicht gefunden"));
    // Answers the help with "Später"; only then does the check end and opened fire.
    QVERIFY(dialogs.press());
    QVERIFY(opened.wait(5000));
    // Label1 still shows its default text after the check.
    QCOMPARE(window.Label1()->text(), QStringLiteral("Drop a PostScript file here to convert"));

    // Once the check has ended, the two drops have their turns, one after
    // the other, and drops are taken as ever.
    QVERIFY(!window.isBusy());
    // The two queued drops run one at a time, in the order they came, each waiting for its refusal
    // to be answered.
    QTRY_COMPARE(dialogs.openDialogs(), 1);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown.at(1).message, QStringLiteral("Keine PostScript-Datei"));
    QVERIFY(dialogs.press());
    QTRY_COMPARE(dialogs.openDialogs(), 1);
    QCOMPARE(dialogs.shown.size(), 3);
    QCOMPARE(dialogs.shown.at(2).message, QStringLiteral("Keine PostScript-Datei"));
    QVERIFY(dialogs.press());
    // After the check a drop is handled at once, with no queue in front of it.
    QVERIFY(DropOn(window.Canvas1(), *other));
    QTRY_COMPARE(dialogs.shown.size(), 4);
    QCOMPARE(dialogs.shown.at(3).message, QStringLiteral("Keine PostScript-Datei"));
}

// Each row puts a script in front of the real Ghostscript as the probe, and the dropCandidates
// column picks the Ghostscript the drop itself is converted with.
void TestWindow1::dropDuringTheStartUpCheckRunsOnceItEnds_data()
{
    // What the probe does, as a script in front of the real Ghostscript.
    QTest::addColumn<QByteArray>("probe");
    QTest::addColumn<bool>("ghostscriptForDrops");
    QTest::addColumn<QStringList>("messages"); // what the person is shown, in order
    // The probe sleeps two seconds and then execs the real Ghostscript with its arguments, so the
    // check passes after the delay.
    QTest::newRow("Ghostscript answers after two seconds")
        << QByteArray("sleep 2; exec \"$GS\" \"$@\"\n") << true
        << QStringList{QStringLiteral("Erfolg!")};
    // Refused with the reason, as a drop is when no Ghostscript is found.
    QTest::newRow("no Ghostscript at all")
        << QByteArray("sleep 2; exit 1\n") << false
        << QStringList{QStringLiteral("Ghostscript nicht gefunden"),
                       QStringLiteral("Ghostscript nicht gefunden")};
}

// A file dropped the moment the window opens, while the start-up check waits
// for Ghostscript to answer, is converted once the check has ended.
void TestWindow1::dropDuringTheStartUpCheckRunsOnceItEnds()
{
    QFETCH(QByteArray, probe);
    QFETCH(bool, ghostscriptForDrops);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    const QString slow = dir.filePath(QStringLiteral("slow-gs"));
    // The script first sets GS to the real Ghostscript's path, then runs the row's probe.
    TestFiles::writeScript(slow, "GS='" + TestFiles::realGhostscript().toUtf8() + "'\n" + probe);
    const QString input = dir.filePath(QStringLiteral("hello.ps"));
    TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    // The help, shown in the second row only, is answered with its alternate button.
    ScriptedPresenter dialogs({MessageDialog::Button::AlternateAction});
    Window1Services services = this->services(dialogs);
    services.probeCandidates = {slow};
    // The drop uses this list, not the probe's, so a drop can fail to find Ghostscript even when
    // the check found one.
    services.dropCandidates = {ghostscriptForDrops ? TestFiles::realGhostscript()
                                                   : dir.filePath(QStringLiteral("gs"))};
    Window1 window(services);
    QSignalSpy opened(&window, &Window1::opened);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Right after exposure the probe is still sleeping, so the window is busy.
    QVERIFY(window.isBusy());
    QVERIFY(PlatformDropFiles(window.Canvas1(), {input}));
    QVERIFY(opened.wait(15000));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), messages.size(), 30000);
    // 200 ms more, so that a dialog beyond the expected ones would fail the compare.
    QTest::qWait(200);
    QStringList shown;
    for (const MessageDialog &dialog : std::as_const(dialogs.shown))
        shown << dialog.message;
    QCOMPARE(shown, messages);
    const MessageDialog &last = dialogs.shown.last();
    const QString pdf = dir.filePath(QStringLiteral("hello.pdf"));
    if (ghostscriptForDrops) {
        // The exact success text, with no kind line, since the PDF menu is at Standard.
        QCOMPARE(last.explanation, QStringLiteral("Die PDF-Datei wurde erstellt:\n") + pdf);
        QCOMPARE(TestFiles::pdfPageCount(pdf), 2);
    } else {
        // A Stop icon for the drop's refusal, unlike the Caution icon of the start-up help.
        QCOMPARE(last.iconType, MessageDialog::Icon::Stop);
        QVERIFY2(last.explanation.startsWith(QStringLiteral("Bitte installieren mit:\n")),
                 qPrintable(last.explanation));
        QVERIFY(!QFileInfo::exists(pdf));
    }
}

// Each appearance is tried with the shipped logo behind the labels and with the plain background.
void TestWindow1::labelsAreLegibleInLightAndDarkAppearance_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("withLogo");

    QTest::newRow("light, logo") << false << true;
    QTest::newRow("dark, logo") << true << true;
    QTest::newRow("light, no logo") << false << false;
    QTest::newRow("dark, no logo") << true << false;
}

void TestWindow1::labelsAreLegibleInLightAndDarkAppearance()
{
    QFETCH(bool, dark);
    QFETCH(bool, withLogo);
    const QPalette original = QApplication::palette();
    // The guard restores the application palette even when a QVERIFY returns early from the test.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
    // The light rows use the style's standard palette rather than whatever palette the system set.
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    QTemporaryDir dir;
    // A cache of a file that does not exist, so no logo is painted and the labels stand on the
    // plain background.
    PictureCache noLogo(dir.filePath(QStringLiteral("none.png")));
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs, withLogo ? nullptr : &noLogo));
    openWindow(window);

    for (QLabel *label : {window.Label1(), window.Label2()}) {
        QString detail;
        const double ratio = legibility(window, *label, detail);
        // The ratio is logged for every row, passing or not, to show how much margin is left.
        qInfo("%s: %.2f:1 (%s)", qPrintable(label->objectName()), ratio, qPrintable(detail));
        // 4.5:1 is the least contrast accessibility guidelines ask for normal-sized text.
        QVERIFY2(ratio >= 4.5, qPrintable(label->objectName() + QLatin1String(": ") + detail));
    }

    // The appearance changing while the window is open: the labels follow.
    QApplication::setPalette(dark ? QApplication::style()->standardPalette() : darkPalette());
    // A short wait lets the palette change reach the labels and repaint them before the next
    // grabs.
    QTest::qWait(50);
    for (QLabel *label : {window.Label1(), window.Label2()}) {
        QString detail;
        QVERIFY2(legibility(window, *label, detail) >= 4.5,
                 qPrintable(label->objectName() + QLatin1String(" after the change: ") + detail));
    }
}

void TestWindow1::dropZoneTellsAScreenReaderWhatItIsFor()
{
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs));
    openWindow(window);

    // The interface Qt's accessibility layer gives screen readers for the canvas.
    QAccessibleInterface *zone = QAccessible::queryAccessibleInterface(window.Canvas1());
    QVERIFY(zone != nullptr);
    QCOMPARE(zone->text(QAccessible::Name), QString::fromUtf8("Ablagefl\u00e4che"));
    QCOMPARE(zone->text(QAccessible::Description),
             QStringLiteral("PostScript-Dateien (.ps, .eps) hierher ziehen, um sie in PDF "
                            "zu konvertieren."));
}

void TestWindow1::handlerExceptionIsShownAsStopDialog()
{
    QTemporaryDir dir;
    FailingUrlOpener failingBrowser;
    // The help's action button is pressed, which calls the failing opener.
    ScriptedPresenter dialogs({MessageDialog::Button::Action});
    dialogs.holdAnswers();
    Window1Services services = this->services(dialogs);
    services.urls = &failingBrowser;
    // A candidate that does not exist, so the start-up help appears.
    services.probeCandidates = {dir.filePath(QStringLiteral("gs"))};
    Window1 window(services);
    QSignalSpy opened(&window, &Window1::opened);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.openDialogs(), 1, 15000);
    // "Installationshilfe", and the browser fails.
    QVERIFY(dialogs.press());
    // A new dialog is up: the failure, shown while the start-up check is still running.
    QTRY_COMPARE(dialogs.openDialogs(), 1);

    QCOMPARE(dialogs.shown.size(), 2);
    const MessageDialog &failure = dialogs.shown.at(1);
    QCOMPARE(failure.iconType, MessageDialog::Icon::Stop);
    QCOMPARE(failure.message, QStringLiteral("Fehler"));
    // The exception's own words are written for programmers, not shown.
    QCOMPARE(failure.explanation,
             QStringLiteral("Ein unerwarteter interner Fehler ist aufgetreten."));
    // The failure dialog offers OK alone.
    QCOMPARE(failure.actionButton.caption, QStringLiteral("OK"));
    QVERIFY(!failure.alternateActionButton.visible && !failure.cancelButton.visible);
    // The start-up check ends with the failure's answer: until then events
    // go on, and a file that lands on the window waits for that answer.
    std::unique_ptr<QMimeData> data(filesMime({dir.filePath(QStringLiteral("x.txt"))}));
    QVERIFY(TestEvents::timerAndChildProcessArrive());
    QVERIFY(opened.isEmpty());
    QVERIFY(window.isBusy());
    QVERIFY(!window.FileOpen()->isEnabled());
    // The drop is taken but must wait: the dialog count stays at two after the wait.
    QVERIFY(DropOn(window.Canvas1(), *data));
    QTest::qWait(100);
    QCOMPARE(dialogs.shown.size(), 2);
    // Answering the failure ends the start-up check, and opened fires.
    QVERIFY(dialogs.press());
    QVERIFY(opened.wait(5000));
    QVERIFY(!window.isBusy());
    // The queued drop has its turn only now.
    QTRY_COMPARE(dialogs.shown.size(), 3);
    QCOMPARE(dialogs.shown.at(2).message, QStringLiteral("Keine PostScript-Datei"));
    QVERIFY(dialogs.press());
    // File › Open… comes back once the last dialog has been answered.
    QTRY_VERIFY(window.FileOpen()->isEnabled());

    // The window goes on working.
    QVERIFY(window.isVisible());
    // The result is not checked; the refusal dialog shows the window still handles drops.
    DropOn(window.Canvas1(), *data);
    QTRY_COMPARE(dialogs.shown.size(), 4);
    QCOMPARE(dialogs.shown.at(3).message, QStringLiteral("Keine PostScript-Datei"));
}

void TestWindow1::slowConversionShowsProgressAndCanBeCancelled()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("endlos.ps"));
    // loop.ps never finishes, so only cancelling ends the run.
    TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("loop.ps")));
    const QString olderPdf = dir.filePath(QStringLiteral("endlos.pdf"));
    // An existing PDF of the same name, which the cancelled run must leave untouched.
    TestFiles::writeBytes(olderPdf, "older PDF");
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs));
    openWindow(window);
    PaintCounter paints(window.Canvas1());
    // Counts clicks on the button, including the one sent from the timer below.
    QSignalSpy buttonPresses(window.Button1(), &QPushButton::clicked);

    // What the person does while Ghostscript runs, seen from inside the run.
    QElapsedTimer clock;
    // Set from the lambdas while the run goes on and read once it has ended; -1 marks "not yet".
    qint64 shownAt = -1;
    qint64 cancelledAt = -1;
    int paintsAtUpdate = -1;
    int paintsAtShow = -1;
    bool secondDropTaken = false;
    QString shownName;
    QString cancelCaption;
    QString title;
    bool busy = false;
    bool besideTheWindow = false;
    // About a quarter second in, while Ghostscript runs and before the progress may show, a
    // repaint is requested and the second drop and the click are made.
    QTimer::singleShot(250, &window, [&] {
        paintsAtUpdate = paints.count;
        window.Canvas1()->update();
        // A second drop (taken: it waits for its turn) and a click on the
        // button, both before the progress shows.
        secondDropTaken =
            PlatformDropFiles(window.Canvas1(), {dir.filePath(QStringLiteral("x.txt"))});
        // The click reaches the button, but the font overview must not start beside the
        // conversion: m_chooser's shown list stays empty.
        QTest::mouseClick(window.Button1(), Qt::LeftButton);
    });
    QTimer poll;
    // Every 20 ms the poll looks for the progress; it acts only once.
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &window, [&] {
        auto *progress = window.findChild<QDialog *>(QStringLiteral("conversionProgress"));
        // shownAt is set on the first visible sighting, so every later timeout returns here.
        if (progress == nullptr || !progress->isVisible() || shownAt >= 0)
            return;
        shownAt = clock.elapsed();
        paintsAtShow = paints.count;
        shownName = progress->findChild<QLabel *>(QStringLiteral("fileName"))->text();
        const auto *bar = progress->findChild<QProgressBar *>();
        // A range of 0 to 0 makes a QProgressBar show a busy indicator instead of a percentage.
        busy = bar != nullptr && bar->minimum() == 0 && bar->maximum() == 0;
        title = progress->windowTitle();
        // Its own window in front of the main one, which it leaves free.
        besideTheWindow = progress->windowModality() == Qt::NonModal &&
                          progress->parentWidget() == &window && progress->isWindow() &&
                          !IsWindowBlocked(&window);
        auto *cancel = progress->findChild<QPushButton *>(QStringLiteral("cancelButton"));
        cancelCaption = cancel->text();
        // Taken just before the click, so endedAt - cancelledAt measures how fast cancelling ends
        // the job.
        cancelledAt = clock.elapsed();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    poll.start();

    // The spy is made before the drop so that an early end would not be missed.
    QSignalSpy ended(&window, &Window1::conversionFinished);
    std::unique_ptr<QMimeData> data(filesMime({input}));
    QVERIFY(DropOn(window.Canvas1(), *data));
    // The clock starts after the drop has returned, so shownAt counts from the drop.
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(cancelledAt >= 0, 20000);
    // The job ends when Ghostscript has gone.
    QVERIFY(ended.size() == 1 || ended.wait(5000));
    const qint64 endedAt = clock.elapsed();
    poll.stop();

    // The progress must not appear before half a second has passed since the drop.
    QVERIFY2(shownAt >= 500, qPrintable(QString::number(shownAt)));
    QCOMPARE(shownName, QStringLiteral("endlos.ps"));
    QVERIFY(busy);
    QCOMPARE(title, QStringLiteral("Konvertierung"));
    QVERIFY(besideTheWindow);
    QCOMPARE(cancelCaption, QStringLiteral("Abbrechen"));
    // The job must end within two seconds of the click on Abbrechen.
    QVERIFY2(endedAt - cancelledAt < 2000, qPrintable(QString::number(endedAt - cancelledAt)));
    qInfo("progress shown after %lld ms; handler ended %lld ms after the click", shownAt,
          endedAt - cancelledAt);
    // The window kept painting and took the drop; the font overview did not
    // start beside the conversion.
    QVERIFY(paintsAtUpdate >= 0);
    // Paints between the update request and the progress show that the window kept repainting
    // during the run.
    QVERIFY(paintsAtShow > paintsAtUpdate);
    QVERIFY(secondDropTaken);
    // Exactly the one click from the timer reached the button.
    QCOMPARE(buttonPresses.size(), 1);
    QVERIFY(m_chooser.shown.isEmpty());
    QVERIFY(!window.isBusy());
    QVERIFY(window.isVisible());
    // Cancelled in silence: no dialog of its own, the older PDF as it was,
    // nothing left behind. Then the waiting drop has its turn.
    QTRY_COMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().message, QStringLiteral("Keine PostScript-Datei"));
    QCOMPARE(TestFiles::readBytes(olderPdf), QByteArray("older PDF"));
    // Hidden and System are included, so any temporary file or partial PDF left in the folder
    // would show here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"endlos.pdf", "endlos.ps"}));
    // No process still names the input on its command line, so Ghostscript has gone.
    QVERIFY(processesMentioning(input).isEmpty());
    // The progress dialog is deleted, not merely hidden.
    QVERIFY(window.findChild<QDialog *>(QStringLiteral("conversionProgress")) == nullptr);
}

void TestWindow1::closingEndsTheEventLoopWithZero()
{
    // Only the window's own closing may end the loop here.
    qApp->setQuitOnLastWindowClosed(false);
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs));
    openWindow(window);

    // The close is queued, so it runs only once exec below has started the loop.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    // Goes with the test: fired later, outside any loop, it would leave every
    // later wait of this program ending at once.
    QTimer fallback;
    fallback.setSingleShot(true);
    // Ends a loop that nothing else ends with 42, so a hang fails the compare instead of blocking
    // the run.
    connect(&fallback, &QTimer::timeout, qApp, [] { QCoreApplication::exit(42); });
    fallback.start(10000);
    // Only the window's own closing may return 0 here.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!window.isVisible());
}

// Closing the window quits also while Ghostscript runs: the window takes
// the conversion with it, as "Abbrechen" would end it.
void TestWindow1::closingWhileGhostscriptRunsStopsItAndLeavesNothing()
{
    qApp->setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    // Ghostscript reads the document under its own name in the workspace.
    const QString name = QStringLiteral("beim-schliessen.ps");
    const QString input = dir.filePath(name);
    TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("loop.ps")));
    const QString olderPdf = dir.filePath(QStringLiteral("beim-schliessen.pdf"));
    TestFiles::writeBytes(olderPdf, "older PDF");
    ScriptedPresenter dialogs;
    int status = -1;
    {
        Window1 window(services(dialogs));
        openWindow(window);
        QVERIFY(PlatformDropFiles(window.Canvas1(), {input}));
        // Waits until a process command line names the document, that is, until Ghostscript is
        // working on it.
        QTRY_VERIFY_WITH_TIMEOUT(!processesMentioning(name).isEmpty(), 20000);

        // The close is sent from inside the loop, while Ghostscript still runs.
        QTimer::singleShot(0, &window, [&] { window.close(); });
        QTimer fallback;
        fallback.setSingleShot(true);
        connect(&fallback, &QTimer::timeout, qApp, [] { QCoreApplication::exit(42); });
        fallback.start(10000);
        // The status is kept, and the checks run after the block, once the window has been
        // destroyed.
        status = QCoreApplication::exec();
        QVERIFY(!window.isVisible());
    }
    QCOMPARE(status, 0);
    // Ghostscript must be gone within five seconds of the close.
    QTRY_VERIFY_WITH_TIMEOUT(processesMentioning(name).isEmpty(), 5000);
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(TestFiles::readBytes(olderPdf), QByteArray("older PDF"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"beim-schliessen.pdf", "beim-schliessen.ps"}));
}

void TestWindow1::buttonWritesTheSampleSheetAndShowsTheCount()
{
#ifdef Q_OS_MACOS
    QSKIP("lists the fonts fontconfig knows, which is the listing off macOS");
#endif
    // Three fonts, so the sheet must list exactly these and the label must count 3.
    const FontconfigFixture fontconfig(
        {"NimbusSans-Regular.t1", "NimbusSans-Bold.t1", "C059-Roman.t1"});
    const QString sheet = QDir(fontconfig.path()).filePath(QStringLiteral("SystemFonts.ps"));
    QTemporaryDir dir;
    std::unique_ptr<QMimeData> other(filesMime({dir.filePath(QStringLiteral("x.txt"))}));
    // The save dialog answers with the sheet's path, but only when choose() is called.
    ScriptedSaveChooser chooser({FolderItem(sheet)});
    chooser.holdAnswers();
    ScriptedPresenter dialogs;
    Window1Services services = this->services(dialogs);
    services.saveChooser = &chooser;
    Window1 window(services);
    openWindow(window);

    // The click returns at once; the listing goes on in the background while the window is busy.
    QTest::mouseClick(window.Button1(), Qt::LeftButton);
    // The listing runs on its own: the button's press has returned at once.
    QVERIFY(window.isBusy());
    QCOMPARE(window.Label1()->text(), QStringLiteral("Drop a PostScript file here to convert"));
    // The save dialog is up and waiting.
    QTRY_COMPARE_WITH_TIMEOUT(chooser.openDialogs(), 1, 10000);

    // While the save dialog is open events go on; a file that lands on the
    // window waits for the overview, and another press of the button is not
    // taken.
    QVERIFY(TestEvents::timerAndChildProcessArrive());
    QVERIFY(window.isBusy());
    QVERIFY(!window.FileOpen()->isEnabled());
    QVERIFY(DropOn(window.Canvas1(), *other));
    // A direct second press while the overview runs is ignored: the chooser still shows one dialog
    // at the end.
    window.Button1_Pressed();
    QTest::qWait(100);
    QCOMPARE(window.Label1()->text(), QStringLiteral("Drop a PostScript file here to convert"));
    // Nothing is written before the save dialog has been answered.
    QVERIFY(!QFileInfo::exists(sheet));
    QVERIFY(dialogs.shown.isEmpty());

    // Answers the save dialog, which lets the sheet be written and the overview end.
    QVERIFY(chooser.choose());
    // The label gives the count, followed by a newline.
    QTRY_COMPARE(window.Label1()->text(), QStringLiteral("3 Fonts gefunden.\n"));
    QVERIFY(!window.isBusy());
    // The queued drop runs once the overview has ended.
    QTRY_COMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().message, QStringLiteral("Keine PostScript-Datei"));
    QTRY_VERIFY(window.FileOpen()->isEnabled());
    QTest::qWait(200);
    QCOMPARE(chooser.shown.size(), 1);
    QCOMPARE(chooser.shown.first().proposedName, QStringLiteral("SystemFonts.ps"));
    // The save dialog offers no file filter.
    QCOMPARE(chooser.shown.first().filter, QString());
    const QByteArray written = TestFiles::readBytes(sheet);
    QVERIFY(written.startsWith("%!PS-Adobe-3.0\n"));
    // The fonts are numbered from 1 in name order, not in the order the files were given.
    QVERIFY(written.contains("/Font1 (C059-Roman) def\n/Font2 (NimbusSans-Bold) def\n"
                             "/Font3 (NimbusSans-Regular) def\n\n"));
    QCOMPARE(dialogs.shown.size(), 1);
}

void TestWindow1::sheetThatCannotBeWrittenIsToldBeforeTheWindowTakesFilesAgain()
{
#ifdef Q_OS_MACOS
    QSKIP("lists the fonts fontconfig knows, which is the listing off macOS");
#endif
    const FontconfigFixture fontconfig({"NimbusSans-Regular.t1"});
    QTemporaryDir dir;
    // The folder gone does not exist, so the sheet cannot be written there.
    const QString sheet = dir.filePath(QStringLiteral("gone/SystemFonts.ps"));
    std::unique_ptr<QMimeData> other(filesMime({dir.filePath(QStringLiteral("x.txt"))}));
    // This chooser answers at once; the dialog presenter is the one holding its answers.
    ScriptedSaveChooser chooser({FolderItem(sheet)});
    ScriptedPresenter dialogs;
    dialogs.holdAnswers();
    Window1Services services = this->services(dialogs);
    services.saveChooser = &chooser;
    Window1 window(services);
    openWindow(window);

    window.Button1_Pressed();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.openDialogs(), 1, 10000);

    const MessageDialog &failure = dialogs.shown.first();
    QCOMPARE(failure.iconType, MessageDialog::Icon::Stop);
    QCOMPARE(failure.message, QStringLiteral("Fehler"));
    QVERIFY2(failure.explanation.startsWith(
                 QString::fromUtf8("Die Font\u00fcbersicht kann nicht gespeichert werden: ")),
             qPrintable(failure.explanation));
    // The explanation names the path that failed.
    QVERIFY2(failure.explanation.contains(sheet), qPrintable(failure.explanation));
    // Label1 keeps its text: a failed save shows no count.
    QCOMPARE(window.Label1()->text(), QStringLiteral("Drop a PostScript file here to convert"));
    // The overview ends with the failure's answer; until then a file that
    // lands on the window waits.
    QVERIFY(window.isBusy());
    QVERIFY(!window.FileOpen()->isEnabled());
    QVERIFY(DropOn(window.Canvas1(), *other));
    QTest::qWait(100);
    QCOMPARE(dialogs.shown.size(), 1);

    // Answering the failure ends the overview, and the queued drop follows.
    QVERIFY(dialogs.press());
    QTRY_VERIFY(!window.isBusy());
    QTRY_COMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown.at(1).message, QStringLiteral("Keine PostScript-Datei"));
    QVERIFY(dialogs.press());
    QTRY_VERIFY(window.FileOpen()->isEnabled());
    DropOn(window.Canvas1(), *other);
    QTRY_COMPARE(dialogs.shown.size(), 3);
    QCOMPARE(dialogs.shown.at(2).message, QStringLiteral("Keine PostScript-Datei"));
    // No sheet was written, not even later.
    QVERIFY(!QFileInfo::exists(sheet));
}

void TestWindow1::fileOpenShowsTheDialogFromMenuAndShortcut()
{
    ScriptedPresenter dialogs;
    ScriptedOpenChooser chooser; // cancels every time
    Window1Services services = this->services(dialogs);
    services.openChooser = &chooser;
    Window1 window(services);
    openWindow(window);

    QAction *item = window.FileOpen();
    QVERIFY(item != nullptr);
    // The window's item is the same action as the menu bar's FileOpen item.
    QCOMPARE(item, MainMenuBar::instance().findItem(QStringLiteral("FileOpen")));
    QCOMPARE(item->text(), QStringLiteral("&Open\u2026"));
    // The shortcuts are the platform's standard Open bindings, which include Ctrl+O.
    QCOMPARE(item->shortcuts(), QKeySequence::keyBindings(QKeySequence::Open));
    QVERIFY(item->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_O)));
    const QList<QAction *> items = window.FileMenu()->actions();
    // File › Open… comes first in the File menu and Quit last.
    QCOMPARE(items.indexOf(item), 0);
    QCOMPARE(items.last(), window.FileQuit());
    QVERIFY(item->isEnabled());

    // Chosen twice before the dialog is up: one dialog.
    item->trigger();
    item->trigger();
    // The item comes back on once the queued cancel has been delivered.
    QTRY_VERIFY(item->isEnabled());
    QCOMPARE(chooser.folders.size(), 1);
    // Both cases of the PostScript extensions are offered, followed by all files.
    QCOMPARE(chooser.offeredFilters,
             (QStringList{"PostScript-Dateien (*.ps *.eps *.PS *.EPS)", "Alle Dateien (*)"}));

#ifndef Q_OS_MACOS
    // Off macOS the shortcut is sent as a key press to the active window, and it must open a
    // second dialog.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(chooser.folders.size(), 2);
#endif
    // Cancelled: nothing converted, nothing said.
    QTest::qWait(200);
    QVERIFY(dialogs.shown.isEmpty());
    // A cancelled dialog starts no conversion.
    QVERIFY(window.RunningConversion() == nullptr);
    QVERIFY(item->isEnabled());
}

void TestWindow1::fileOpenConvertsTheChosenFile()
{
    QTemporaryDir dir;
    // An upper-case .EPS extension, which must be taken as PostScript.
    const QString input = dir.filePath(QStringLiteral("Mein Bericht.EPS"));
    TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    ScriptedPresenter dialogs;
    ScriptedOpenChooser chooser({{input}});
    Window1Services services = this->services(dialogs);
    services.openChooser = &chooser;
    Window1 window(services);
    openWindow(window);
    QSignalSpy finished(&window, &Window1::conversionFinished);

    window.FileOpen()->trigger();

    // Waits for the conversion itself, up to a minute.
    QVERIFY(finished.wait(60000));
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().message, QStringLiteral("Erfolg!"));
    const QString pdf = dir.filePath(QStringLiteral("Mein Bericht.pdf"));
    QCOMPARE(dialogs.shown.first().explanation,
             QStringLiteral("Die PDF-Datei wurde erstellt:\n") + pdf);
    QCOMPARE(TestFiles::pdfPageCount(pdf), 2);
    QTRY_VERIFY(window.FileOpen()->isEnabled());
}

void TestWindow1::fileOpenConvertsEveryChosenFile()
{
    QTemporaryDir dir;
    const QStringList inputs{dir.filePath(QStringLiteral("eins.ps")),
                             dir.filePath(QStringLiteral("zwei.ps"))};
    for (const QString &input : inputs)
        TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    ScriptedPresenter dialogs;
    ScriptedOpenChooser chooser({inputs});
    Window1Services services = this->services(dialogs);
    services.openChooser = &chooser;
    Window1 window(services);
    openWindow(window);

    // Several files end with batchFinished rather than a single conversion's end.
    QSignalSpy finished(&window, &Window1::batchFinished);
    window.FileOpen()->trigger();

    // Several chosen files are a batch, ending in its summary.
    QVERIFY(finished.wait(60000));
    QCOMPARE(dialogs.shown.size(), 1);
    // One summary dialog with the counts, in place of a success dialog per file.
    QCOMPARE(dialogs.shown.first().explanation,
             QStringLiteral("2 von 2 Dateien wurden in PDF konvertiert."));
    QCOMPARE(TestFiles::pdfPageCount(dir.filePath(QStringLiteral("eins.pdf"))), 2);
    QCOMPARE(TestFiles::pdfPageCount(dir.filePath(QStringLiteral("zwei.pdf"))), 2);
    QTRY_VERIFY(window.FileOpen()->isEnabled());
}

void TestWindow1::fileOpenRemembersTheFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Berichte"));
    QVERIFY(QDir().mkpath(folder));
    const QString input = folder + QStringLiteral("/hello.ps");
    TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    ScriptedPresenter dialogs;
    // Cancelled first, then a file chosen, then cancelled again.
    ScriptedOpenChooser chooser({{}, {input}, {}});
    Window1Services services = this->services(dialogs);
    services.openChooser = &chooser;
    {
        Window1 window(services);
        openWindow(window);
        QSignalSpy finished(&window, &Window1::conversionFinished);
        for (int round = 0; round < 3; ++round) {
            QTRY_VERIFY(window.FileOpen()->isEnabled());
            window.FileOpen()->trigger();
            // After the choice the test waits for the conversion before it triggers the next
            // dialog.
            if (round == 1)
                QVERIFY(finished.wait(60000));
        }
        QTRY_COMPARE(chooser.folders.size(), 3);
    }
    // The first start folder is some existing folder, not the one the file is chosen in later.
    QVERIFY(QFileInfo(chooser.folders.at(0)).isDir());
    QVERIFY(chooser.folders.at(0) != folder);
    // A cancel remembers nothing; a choice remembers its folder.
    QCOMPARE(chooser.folders.at(1), chooser.folders.at(0));
    QCOMPARE(chooser.folders.at(2), folder);

    // Next time, in a new window: still there; once it is gone, the first again.
    ScriptedOpenChooser later;
    // A new chooser for a second window that uses the same settings folder as the first.
    services.openChooser = &later;
    Window1 window(services);
    openWindow(window);
    window.FileOpen()->trigger();
    QTRY_COMPARE(later.folders.size(), 1);
    QTRY_VERIFY(window.FileOpen()->isEnabled());
    // Once the remembered folder is gone, the next dialog starts in the first folder again.
    QVERIFY(QDir(folder).removeRecursively());
    window.FileOpen()->trigger();
    QTRY_COMPARE(later.folders.size(), 2);
    QCOMPARE(later.folders, (QStringList{folder, chooser.folders.at(0)}));
}

void TestWindow1::fileOpenIsOffWhileTheWindowIsBusy()
{
    QTemporaryDir dir;
    const QString slow = dir.filePath(QStringLiteral("slow-gs"));
    // A probe that fails after a second, so the check lasts long enough to be watched; the real
    // Ghostscript behind it then passes the check.
    TestFiles::writeScript(slow, "sleep 1; exit 1\n");
    const QString input = dir.filePath(QStringLiteral("endlos.ps"));
    TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("loop.ps")));
    ScriptedPresenter dialogs;
    ScriptedOpenChooser chooser;
    Window1Services services = this->services(dialogs);
    services.openChooser = &chooser;
    services.probeCandidates = {slow, TestFiles::realGhostscript()};
    Window1 window(services);
    QAction *item = window.FileOpen();
    // The PDF menu is off whenever File › Open is: a kind chosen now would
    // hold for some files only.
    QAction *pdfMenu = window.PdfMenu()->menuAction();
    QAction *archive = window.PdfArchive();
    QSignalSpy opened(&window, &Window1::opened);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The start-up check.
    QTest::qWait(300);
    QVERIFY(opened.isEmpty());
    QVERIFY(!item->isEnabled());
    QVERIFY(!pdfMenu->isEnabled());
    QVERIFY(!archive->isEnabled());
    item->trigger();
    // The kind is still Standard after the check, so these triggers on disabled items changed
    // nothing.
    archive->trigger();
    QVERIFY(opened.wait(15000));
    QVERIFY(item->isEnabled());
    QVERIFY(pdfMenu->isEnabled());
    QCOMPARE(window.pdfKind(), PdfKind::Standard);

    // A conversion, until it is cancelled: File › Open… stays on, as files
    // may join the line, but the kind of PDF cannot change under it.
    QSignalSpy finished(&window, &Window1::conversionFinished);
    // A handed file that never ends, so the window stays in the converting state until it is
    // cancelled.
    window.ConvertFiles({input});
    QVERIFY(window.RunningConversion() != nullptr);
    // File › Open… comes back on during the conversion, so further files can join the queue.
    QTRY_VERIFY(item->isEnabled());
    QVERIFY(!pdfMenu->isEnabled());
    // The PDF menu is off, so this choice of Archive is lost; the kind checked later is still
    // Standard.
    archive->trigger();
    QTest::qWait(200);
    window.RunningConversion()->cancel();
    QVERIFY(finished.wait(10000));
    QTRY_VERIFY(pdfMenu->isEnabled());
    QVERIFY(item->isEnabled());

    // The font overview, until its save dialog is cancelled.
    window.Button1_Pressed();
    QVERIFY(!item->isEnabled());
    QVERIFY(!archive->isEnabled());
    item->trigger();
    archive->trigger();
    // The window is free again once the cancelled save dialog has been answered.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isBusy(), 10000);
    QVERIFY(item->isEnabled());
    QVERIFY(archive->isEnabled());
    QCOMPARE(window.pdfKind(), PdfKind::Standard);
    QVERIFY(window.PdfStandard()->isChecked());

    QTest::qWait(100);
    // None of the triggers made while File › Open… was off opened a dialog.
    QVERIFY(chooser.folders.isEmpty());
    QVERIFY(dialogs.shown.isEmpty());
}

// While Ghostscript runs, the whole window is a drop zone as ever: no modal
// dialog stands in front of it, and a drag onto it is taken as the window
// system hands it over. Files dropped on the window or on the progress, and
// those chosen with File › Open…, wait their turn in the order they came;
// the progress says how many wait, and each file gets its own dialogs once
// the one before has ended.
void TestWindow1::windowTakesFilesWhileGhostscriptRuns()
{
    QTemporaryDir dir;
    // Runs until it is cancelled, so that everything below happens while it runs.
    const QString endless = dir.filePath(QStringLiteral("endlos-waehrenddessen.ps"));
    TestFiles::writeBytes(endless, TestFiles::readBytes(TestFiles::fixture("loop.ps")));
    const QStringList later{dir.filePath(QStringLiteral("zweite.ps")),
                            dir.filePath(QStringLiteral("dritte.ps")),
                            dir.filePath(QStringLiteral("vierte.ps"))};
    for (const QString &input : later)
        TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    ScriptedPresenter dialogs;
    // File › Open… answers with dritte.ps, so the order of dialogs is zweite, dritte, vierte.
    ScriptedOpenChooser chooser({{later.at(1)}});
    Window1Services services = this->services(dialogs);
    services.openChooser = &chooser;
    Window1 window(services);
    openWindow(window);
    QSignalSpy finished(&window, &Window1::conversionFinished);

    QVERIFY(PlatformDropFiles(window.Canvas1(), {endless}));
    QPointer<QDialog> progress;
    QTRY_VERIFY_WITH_TIMEOUT(
        (progress = window.findChild<QDialog *>(QStringLiteral("conversionProgress"))) &&
            progress->isVisible(),
        20000);
    // No modal dialog stands in front of the window, so the window system can still deliver drags
    // to it.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!IsWindowBlocked(&window));
    // The waiting count lives in the progress dialog itself.
    QPointer<QLabel> waiting = progress->findChild<QLabel *>(QStringLiteral("waiting"));
    QVERIFY(waiting);
    // With nothing queued the waiting count is hidden.
    QVERIFY(waiting->isHidden());

    QVERIFY(PlatformDropFiles(window.Canvas1(), {later.at(0)}));
    // Singular and plural forms come from the German translation of the counted text.
    QTRY_COMPARE(waiting->text(), QStringLiteral("1 weitere Datei wartet"));
    QVERIFY(waiting->isVisibleTo(progress));
    QTRY_VERIFY(window.FileOpen()->isEnabled());
    // The PDF menu stays off while a conversion runs.
    QVERIFY(!window.PdfMenu()->menuAction()->isEnabled());
    window.FileOpen()->trigger();
    QTRY_COMPARE(waiting->text(), QStringLiteral("2 weitere Dateien warten"));
    // A drop on the progress dialog joins the same queue as drops on the window.
    QVERIFY(PlatformDropFiles(progress, {later.at(2)}));
    QTRY_COMPARE(waiting->text(), QStringLiteral("3 weitere Dateien warten"));
    QVERIFY(window.RunningConversion() != nullptr);
    QVERIFY(dialogs.shown.isEmpty());

    // Cancelled in silence; then the others, one after the other.
    QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    // Four ends: the cancelled run and the three queued files.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 4, 90000);
    // Three dialogs, since the cancel itself shows none.
    QCOMPARE(dialogs.shown.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // chopped(3) removes ".ps", so each PDF sits beside its input.
        const QString pdf = later.at(i).chopped(3) + QStringLiteral(".pdf");
        QCOMPARE(dialogs.shown.at(i).message, QStringLiteral("Erfolg!"));
        QCOMPARE(dialogs.shown.at(i).explanation,
                 QStringLiteral("Die PDF-Datei wurde erstellt:\n") + pdf);
        QCOMPARE(TestFiles::pdfPageCount(pdf), 2);
    }
}

// A file handed over (by the system or the command line) or dropped on the
// window while the font overview's save dialog is open waits for the
// overview, rather than being converted under its dialog or lost.
void TestWindow1::filesHandedOverOrDroppedDuringTheFontOverviewWaitForIt()
{
#ifdef Q_OS_MACOS
    QSKIP("lists the fonts fontconfig knows, which is the listing off macOS");
#endif
    const FontconfigFixture fontconfig({"NimbusSans-Regular.t1"});
    QTemporaryDir dir;
    const QStringList inputs{dir.filePath(QStringLiteral("hello.ps")),
                             dir.filePath(QStringLiteral("abgelegt.ps"))};
    for (const QString &input : inputs)
        TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    const QStringList pdfs{dir.filePath(QStringLiteral("hello.pdf")),
                           dir.filePath(QStringLiteral("abgelegt.pdf"))};
    // The save dialog is cancelled, but only when choose() is called.
    ScriptedSaveChooser chooser({std::nullopt});
    chooser.holdAnswers();
    ScriptedPresenter dialogs;
    Window1Services services = this->services(dialogs);
    services.saveChooser = &chooser;
    Window1 window(services);
    openWindow(window);
    QSignalSpy finished(&window, &Window1::conversionFinished);

    window.Button1_Pressed();
    QTRY_COMPARE_WITH_TIMEOUT(chooser.openDialogs(), 1, 10000);
    // A handed file, as from the system or the command line, while the save dialog is open.
    window.ConvertFiles({inputs.at(0)});
    QVERIFY(PlatformDropFiles(window.Canvas1(), {inputs.at(1)}));
    // Half a second in which nothing may start: no running conversion, no PDFs, no dialogs.
    QTest::qWait(500);
    QVERIFY(window.RunningConversion() == nullptr);
    QVERIFY(!QFile::exists(pdfs.at(0)));
    QVERIFY(!QFile::exists(pdfs.at(1)));
    QVERIFY(dialogs.shown.isEmpty());

    // Cancelling ends the overview; the handed file and then the dropped one are converted, in
    // that order.
    QVERIFY(chooser.choose());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
    QCOMPARE(dialogs.shown.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(dialogs.shown.at(i).explanation,
                 QStringLiteral("Die PDF-Datei wurde erstellt:\n") + pdfs.at(i));
        QCOMPARE(TestFiles::pdfPageCount(pdfs.at(i)), 2);
    }
}

// Ghostscript reports a font the prolog bound under its target's name
// ("GillSans" for "Gill Sans"); the questions and the success name each font
// as the document did.
void TestWindow1::substitutesAreNamedAsTheQuestionNamedThem()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("fonts.ps"));
    // The fixture asks for a second missing font only after the first one has been defined.
    TestFiles::writeBytes(
        input, TestFiles::readBytes(TestFiles::fixture("missing-fonts/font_on_retry.ps")));
    ScriptedPresenter dialogs;
    Window1 window(services(dialogs));
    openWindow(window);
    QSignalSpy finished(&window, &Window1::conversionFinished);

    QVERIFY(PlatformDropFiles(window.Canvas1(), {input}));
    QVERIFY(finished.wait(60000));

    // The document asks for "Extra Font" only once "Gill Sans" is defined:
    // two questions, then the success.
    QCOMPARE(dialogs.shown.size(), 3);
    // The first question lists only Gill Sans, spelled with its space as the document spelled it.
    QVERIFY2(dialogs.shown.at(0).explanation.startsWith(
                 QStringLiteral("Folgende Fonts wurden nicht gefunden:\n\n  \u2022 Gill Sans\n\n"
                                "Vorgeschlagener Ersatz f\u00fcr 'Gill Sans':")),
             qPrintable(dialogs.shown.at(0).explanation));
    // The second question lists both missing fonts, in the order the document asked for them.
    QVERIFY2(dialogs.shown.at(1).explanation.startsWith(
                 QStringLiteral("Folgende Fonts wurden nicht gefunden:\n\n  \u2022 Gill Sans\n"
                                "  \u2022 Extra Font\n\n"
                                "Vorgeschlagener Ersatz f\u00fcr 'Gill Sans':")),
             qPrintable(dialogs.shown.at(1).explanation));
    QCOMPARE(dialogs.shown.at(2).message, QStringLiteral("Erfolg!"));
    // The success names every replaced font, in the order they were asked for.
    QCOMPARE(dialogs.shown.at(2).explanation,
             QStringLiteral("Die PDF-Datei wurde erstellt:\n") +
                 dir.filePath(QStringLiteral("fonts.pdf")) +
                 QStringLiteral("\nErsetzte Fonts: Gill Sans, Extra Font"));
}

// The PDF menu: one kind at a time, kept in the settings for the next start,
// and what every way in makes from then on.
void TestWindow1::pdfMenuChoiceIsExclusiveKeptAndUsedForEveryWayIn()
{
    QTemporaryDir dir;
    const QStringList inputs{dir.filePath(QStringLiteral("eins.ps")),
                             dir.filePath(QStringLiteral("zwei.ps")),
                             dir.filePath(QStringLiteral("drei.ps"))};
    for (const QString &input : inputs)
        TestFiles::writeBytes(input, TestFiles::readBytes(TestFiles::fixture("hello.ps")));
    // Full path of an expected PDF in the temporary folder.
    const auto pdf = [&dir](const char *name) { return dir.filePath(QLatin1String(name)); };
    // Object names of the checked items in the PDF menu; exactly one is expected each time.
    const auto checkedItems = [](Window1 &window) {
        QStringList checked;
        const QList<QAction *> items = window.PdfMenu()->actions();
        for (const QAction *item : items) {
            if (item->isChecked())
                checked << item->objectName();
        }
        return checked;
    };
    ScriptedPresenter dialogs;
    // File › Open… in the second window answers with drei.ps.
    ScriptedOpenChooser chooser({{inputs.at(2)}});
    Window1Services services = this->services(dialogs);
    services.openChooser = &chooser;
    {
        Window1 window(services);
        openWindow(window);
        QCOMPARE(checkedItems(window), QStringList{"PdfStandard"});
        // Archive and then Grayscale: only the last choice stays checked.
        window.PdfArchive()->trigger();
        window.PdfGrayscale()->trigger();
        QCOMPARE(checkedItems(window), QStringList{"PdfGrayscale"});
        QCOMPARE(window.pdfKind(), PdfKind::Grayscale);

        // A drop.
        QSignalSpy finished(&window, &Window1::conversionFinished);
        std::unique_ptr<QMimeData> drop(filesMime({inputs.at(0)}));
        QVERIFY(DropOn(window.Canvas1(), *drop));
        QVERIFY(finished.wait(60000));
    }
    // Once the window is gone, the settings hold the grayscale kind under Conversion/pdfKind.
    QCOMPARE(ProgramSettings()->value(QStringLiteral("Conversion/pdfKind")).toString(),
             QStringLiteral("gray"));
    {
        // The next start: the kind is there again, for a handed file and File › Open.
        Window1 window(services);
        openWindow(window);
        QCOMPARE(checkedItems(window), QStringList{"PdfGrayscale"});
        QSignalSpy finished(&window, &Window1::conversionFinished);
        // The kept kind applies to a handed file just as to a drop.
        window.ConvertFiles({inputs.at(1)});
        QVERIFY(finished.wait(60000));
        QTRY_VERIFY(window.FileOpen()->isEnabled());
        // File › Open… converts drei.ps, again in grayscale.
        window.FileOpen()->trigger();
        QVERIFY(finished.wait(60000));
        // Back to Standard: the success text alone, with no kind line.
        QTRY_VERIFY(window.PdfStandard()->isEnabled());
        window.PdfStandard()->trigger();
        // Converts eins.ps once more, now in Standard.
        window.ConvertFiles({inputs.at(0)});
        QVERIFY(finished.wait(60000));
    }
    const QString head = QStringLiteral("Die PDF-Datei wurde erstellt:\n");
    const QString gray = QStringLiteral("\nPDF-Art: Graustufen");
    // Four successes in order: the drop, the handed file, File › Open… and the last handed file in
    // Standard.
    QCOMPARE(dialogs.shown.size(), 4);
    QCOMPARE(dialogs.shown.at(0).explanation, head + pdf("eins.pdf") + gray);
    QCOMPARE(dialogs.shown.at(1).explanation, head + pdf("zwei.pdf") + gray);
    QCOMPARE(dialogs.shown.at(2).explanation, head + pdf("drei.pdf") + gray);
    QCOMPARE(dialogs.shown.at(3).explanation, head + pdf("eins.pdf"));

    // A kind the settings do not know is Standard.
    ProgramSettings()->setValue(QStringLiteral("Conversion/pdfKind"), QStringLiteral("bunt"));
    Window1 window(services);
    // The window is not shown: the menu's checked item is already set when the window is
    // constructed.
    QCOMPARE(checkedItems(window), QStringList{"PdfStandard"});
    QCOMPARE(window.pdfKind(), PdfKind::Standard);
}

// QTEST_MAIN makes the QApplication that the widget tests need and runs every slot.
QTEST_MAIN(TestWindow1)
#include "tst_Window1.moc"
