#pragma once

#include <QObject>
#include <QString>

class FolderWatching;
class MainMenuBar;
struct WatchedFolderEntry;

// A watched folder as the submenu and the window's line (its tool tip) name
// it: "~/PDF-Eingang — Archive (PDF/A-2b)", the kind as the PDF menu names it.
QString WatchedFolderName(const WatchedFolderEntry &entry);

// File › Stop Watching as the window's watched folders are: one item per
// folder, named with the kind of PDF it makes, that stops watching it; the
// submenu is off while none is watched. File › Watch Results… is on once a
// watched file is done. The bar outlives every window: the items go with
// this object.
class WatchMenu : public QObject
{
    Q_OBJECT

public:
    WatchMenu(MainMenuBar &bar, FolderWatching &watching, QObject *parent = nullptr);
    ~WatchMenu() override;

private:
    void update();
    void updateResults();
    void clear();

    MainMenuBar &m_bar;
    FolderWatching &m_watching;
};
