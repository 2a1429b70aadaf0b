#pragma once

#include <QLabel>

class FolderWatching;

// The window's line while it watches: "Überwacht: PDF-Eingang" and, once
// files are done, "Überwacht: PDF-Eingang – 3 konvertiert, 1 fehlgeschlagen",
// whose counts open the list of results (resultsRequested). The folders'
// names are shortened in the middle where they would not fit; the whole
// folders, each with its kind of PDF, are its tool tip.
class WatchStatusLine : public QLabel
{
    Q_OBJECT

public:
    explicit WatchStatusLine(FolderWatching &watching, QWidget *parent = nullptr);

signals:
    void resultsRequested();

private:
    void update();

    FolderWatching &m_watching;
};
