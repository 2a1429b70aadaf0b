/*
 * Builds the program's single shared menu bar with File, Edit, PDF and Help menus, whose menus and
 * items are found later by object name through findMenu() and findItem(). instance() creates it on
 * first use with no parent, and a post routine deletes it when the application ends. Each Edit
 * item carries its EditCommand in a dynamic property. Triggering an Edit item performs its command
 * on the focused widget, and updateEditItems() re-enables the items when focus moves or the Edit
 * menu opens. PdfMenuName() gives a kind's PDF menu text without its mnemonic ampersand.
 */
#include "ui/MainMenuBar.h"

#include "convert/pdf/PdfKind.h"
#include "ui/EditCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>

#include <optional>

namespace {

// Holds what instance() made; it is null before the first call and again after deleteSharedBar().
MainMenuBar *sharedBar = nullptr;

// Clears the pointer as well, so a later instance() call would build a new bar instead of
// returning a deleted one.
void deleteSharedBar()
{
    delete sharedBar;
    sharedBar = nullptr;
}

// The platform's keys for a command; where it has none (Ctrl+Q on Windows,
// for one), the Command/Control key with the letter.
QList<QKeySequence> shortcutsFor(QKeySequence::StandardKey key, const QKeySequence &fallback)
{
    // Every binding the platform has is kept; the fallback is used only when the list is empty.
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty())
        keys.append(fallback);
    return keys;
}

QMenu *makeMenu(QMenuBar &bar, const QString &name, const QString &text)
{
    // The menu and its menu action share one object name, so findItem() can return the action when
    // given the menu's name.
    auto *menu = new QMenu(text, &bar);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    bar.addMenu(menu);
    return menu;
}

QAction *makeItem(QMenu &menu, const QString &name, const QString &text,
                  const QList<QKeySequence> &shortcuts = {})
{
    auto *item = new QAction(&menu);
    item->setObjectName(name);
    item->setText(text);
    item->setVisible(true);
    // A text of exactly "-" makes a separator, and any shortcuts given for it are ignored.
    if (text == QLatin1String("-"))
        item->setSeparator(true);
    else
        item->setShortcuts(shortcuts);
    menu.addAction(item);
    return item;
}

// One row per Edit item: without key it gets no shortcut, and without command it gets neither the
// property nor a connection, as separators need.
struct EditItem {
    const char *name;
    const char *text;
    std::optional<QKeySequence::StandardKey> key;
    QKeySequence fallback;
    std::optional<EditCommand> command;
};

// Rows appear in the menu in this order; Delete has a command but no shortcut.
const EditItem kEditItems[] = {
    {"EditUndo", "&Undo", QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z),
     EditCommand::Undo},
    {"EditSeparator1", "-", std::nullopt, {}, std::nullopt},
    {"EditCut", "Cu&t", QKeySequence::Cut, QKeySequence(Qt::CTRL | Qt::Key_X), EditCommand::Cut},
    {"EditCopy", "&Copy", QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_C),
     EditCommand::Copy},
    {"EditPaste", "&Paste", QKeySequence::Paste, QKeySequence(Qt::CTRL | Qt::Key_V),
     EditCommand::Paste},
    {"EditClear", "&Delete", std::nullopt, {}, EditCommand::Clear},
    {"EditSeparator2", "-", std::nullopt, {}, std::nullopt},
    {"EditSelectAll", "Select &All", QKeySequence::SelectAll, QKeySequence(Qt::CTRL | Qt::Key_A),
     EditCommand::SelectAll},
};

// Stores the command as an int; updateEditItems() touches only items that carry it.
const char kCommandProperty[] = "pagoraEditCommand";

// The menu items' own texts, byte for byte as the user sees them.
const QString kOpenItemText = QStringLiteral("&Open\u2026");
const QString kWatchFolderItemText = QStringLiteral("&Watch Folder\u2026");
const QString kStopWatchingItemText = QStringLiteral("&Stop Watching");
const QString kWatchResultsItemText = QStringLiteral("Watch &Results\u2026");

// The PDF menu's items, one per kind, in the menu's order.
const struct {
    // Texts may hold an ampersand mnemonic, which PdfMenuName() removes.
    PdfKind kind;
    const char *name;
    const char *text;
} kPdfItems[] = {
    {PdfKind::Standard, "PdfStandard", "Standard"},
    {PdfKind::Archive, "PdfArchive", "Archive (PDF/A-2b)"},
    {PdfKind::Print, "PdfPrint", "Print"},
    {PdfKind::SmallFile, "PdfSmallFile", "Small File"},
    {PdfKind::Grayscale, "PdfGrayscale", "Grayscale"},
};

} // namespace

// Returns the first matching row's text, e.g. "Archive (PDF/A-2b)" for Archive; a kind missing
// from the table falls back to PdfKindName().
QString PdfMenuName(PdfKind kind)
{
    for (const auto &entry : kPdfItems) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.text).remove(QLatin1Char('&'));
    }
    return PdfKindName(kind);
}

MainMenuBar &MainMenuBar::instance()
{
    // The bar gets no parent, so nothing else deletes it.
    if (sharedBar == nullptr) {
        sharedBar = new MainMenuBar;
        // Widgets must go while the application object still exists.
        qAddPostRoutine(deleteSharedBar);
    }
    return *sharedBar;
}

MainMenuBar::MainMenuBar() : QMenuBar(nullptr)
{
    setObjectName(QStringLiteral("MainMenuBar"));
    // makeMenu() appends, so these calls fix the bar's order as File, Edit, PDF, Help.
    Untitled0();
    Untitled1();
    Untitled3();
    Untitled2();

    // The enabled state is refreshed on every focus change, and once now for the widget focused at
    // construction.
    connect(qApp, &QApplication::focusChanged, this, &MainMenuBar::updateEditItems);
    updateEditItems();
}

QMenu *MainMenuBar::findMenu(const QString &name) const
{
    // Searches top-level menus only; a submenu such as FileStopWatching is not found here.
    const QList<QAction *> menus = actions();
    for (QAction *menuAction : menus) {
        if (menuAction->menu() != nullptr && menuAction->menu()->objectName() == name)
            return menuAction->menu();
    }
    return nullptr;
}

// Searches one level deep: the FileStopWatching submenu's action is found among the File items,
// but items inside that submenu are not.
QAction *MainMenuBar::findItem(const QString &name) const
{
    const QList<QAction *> menus = actions();
    for (QAction *menuAction : menus) {
        QMenu *menu = menuAction->menu();
        if (menu == nullptr)
            continue;
        if (menu->objectName() == name)
            return menu->menuAction();
        const QList<QAction *> items = menu->actions();
        for (QAction *item : items) {
            if (item->objectName() == name)
                return item;
        }
    }
    return nullptr;
}

void MainMenuBar::Untitled0()
{
    makeMenu(*this, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    QMenu *fileMenu = findMenu(QStringLiteral("FileMenu"));
    // What it opens is the window's business: the window connects to it.
    QAction *open = makeItem(*fileMenu, QStringLiteral("FileOpen"), kOpenItemText,
                             shortcutsFor(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    // NoRole keeps macOS from moving the item into the application menu by guessing from its text.
    open->setMenuRole(QAction::NoRole);
    // The watched folders are the window's business too; the submenu holds
    // one item per folder while the window watches.
    makeItem(*fileMenu, QStringLiteral("FileSeparator1"), QStringLiteral("-"));
    makeItem(*fileMenu, QStringLiteral("FileWatchFolder"), kWatchFolderItemText)
        ->setMenuRole(QAction::NoRole);
    // A real submenu, so that it can hold items; it stays disabled until items are added and it is
    // enabled.
    auto *stopWatching = new QMenu(kStopWatchingItemText, fileMenu);
    stopWatching->setObjectName(QStringLiteral("FileStopWatching"));
    stopWatching->menuAction()->setObjectName(QStringLiteral("FileStopWatching"));
    stopWatching->menuAction()->setEnabled(false);
    fileMenu->addMenu(stopWatching);
    QAction *results =
        makeItem(*fileMenu, QStringLiteral("FileWatchResults"), kWatchResultsItemText);
    results->setMenuRole(QAction::NoRole);
    // Disabled at the start, like the Stop Watching submenu.
    results->setEnabled(false);
    makeItem(*fileMenu, QStringLiteral("FileSeparator2"), QStringLiteral("-"));
    QAction *quit = makeItem(*fileMenu, QStringLiteral("FileQuit"), QStringLiteral("&Quit"),
                             shortcutsFor(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // On macOS the item moves into the application menu as its Quit command.
    quit->setMenuRole(QAction::QuitRole);
    // Quitting closes the window, whose closing ends the program.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainMenuBar::Untitled1()
{
    makeMenu(*this, QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    QMenu *editMenu = findMenu(QStringLiteral("EditMenu"));
    for (const EditItem &entry : kEditItems) {
        QList<QKeySequence> shortcuts;
        if (entry.key)
            shortcuts = shortcutsFor(*entry.key, entry.fallback);
        QAction *item = makeItem(*editMenu, QLatin1String(entry.name), QLatin1String(entry.text),
                                 shortcuts);
        // Separators stop here, without the property or a connection.
        if (!entry.command)
            continue;
        const EditCommand command = *entry.command;
        item->setProperty(kCommandProperty, static_cast<int>(command));
        item->setMenuRole(QAction::NoRole);
        // The focused widget is looked up when the item is triggered, not when it is created.
        connect(item, &QAction::triggered, this,
                [command] { PerformEditCommand(QApplication::focusWidget(), command); });
    }
    // What applies changes with every selection and keystroke; looking when the
    // menu opens keeps it true without watching every text field.
    connect(editMenu, &QMenu::aboutToShow, this, &MainMenuBar::updateEditItems);
}

void MainMenuBar::Untitled3()
{
    makeMenu(*this, QStringLiteral("PdfMenu"), QStringLiteral("&PDF"));
    QMenu *pdfMenu = findMenu(QStringLiteral("PdfMenu"));
    // One kind at a time; which one, and what choosing does, is the window's
    // business (PdfKindChoice).
    auto *kinds = new QActionGroup(pdfMenu);
    kinds->setObjectName(QStringLiteral("PdfKinds"));
    // Exclusive, so checking one kind unchecks the others; Standard starts checked.
    kinds->setExclusive(true);
    for (const auto &entry : kPdfItems) {
        QAction *item = makeItem(*pdfMenu, QLatin1String(entry.name), QLatin1String(entry.text));
        item->setCheckable(true);
        item->setChecked(entry.kind == PdfKind::Standard);
        // Each item's data is the kind's settings key, so a chosen item can be mapped back to its
        // kind.
        item->setData(PdfKindKey(entry.kind));
        item->setMenuRole(QAction::NoRole);
        kinds->addAction(item);
    }
}

void MainMenuBar::Untitled2()
{
    // The Help menu starts empty.
    makeMenu(*this, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
}

void MainMenuBar::updateEditItems()
{
    QMenu *editMenu = findMenu(QStringLiteral("EditMenu"));
    // Does nothing when no Edit menu exists.
    if (editMenu == nullptr)
        return;
    const QWidget *focus = QApplication::focusWidget();
    const QList<QAction *> items = editMenu->actions();
    for (QAction *item : items) {
        const QVariant command = item->property(kCommandProperty);
        // Items without a command, the separators, keep their state.
        if (command.isValid())
            item->setEnabled(
                CanPerformEditCommand(focus, static_cast<EditCommand>(command.toInt())));
    }
}
