#include "ui/WatchStatusLine.h"

#include "ui/FolderWatching.h"
#include "ui/WatchMenu.h"
#include "ui/WatchingTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>

namespace
{

// The room the line has in the window, less the status bar's margins.
constexpr int kRoom = 376;
const QString kResultsLink = QStringLiteral("results");

} // namespace

WatchStatusLine::WatchStatusLine(FolderWatching &watching, QWidget *parent)
    : QLabel(parent), m_watching(watching)
{
    setObjectName(QStringLiteral("watchLine"));
    setTextFormat(Qt::RichText);
    // Centred, as the window's other texts are, with room above the edge.
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setContentsMargins(6, 2, 6, 4);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(this, &QLabel::linkActivated, this, &WatchStatusLine::resultsRequested);
    connect(&m_watching, &FolderWatching::changed, this, &WatchStatusLine::update);
    connect(&m_watching, &FolderWatching::fileDone, this, &WatchStatusLine::update);
    update();
}

void WatchStatusLine::update()
{
    const QList<WatchedFolderEntry> folders = m_watching.folders();
    QStringList names;
    QStringList tip;
    for (const WatchedFolderEntry &entry : folders) {
        names << QFileInfo(entry.folder).fileName();
        tip << WatchedFolderName(entry);
    }
    QStringList gone;
    for (const QString &folder : m_watching.unreachable())
        gone << QFileInfo(folder).fileName();
    QString counts;
    if (m_watching.converted() + m_watching.failed() > 0)
        counts =
            WatchingTexts::kWatchingCounts.arg(m_watching.converted()).arg(m_watching.failed());
    // The whole line from its texts, once to measure (as plain text) and once
    // to show: "Überwacht: PDF-Eingang – 3 konvertiert, 1 fehlgeschlagen",
    // the counts a link to the results.
    const auto line = [&](const QString &shownNames, bool html) {
        // A text of ours or a name, escaped where the line is shown.
        const auto forLine = [html](const QString &part) {
            return html ? part.toHtmlEscaped() : part;
        };
        const QString watched =
            gone.isEmpty() ? shownNames
                           : forLine(WatchingTexts::kWatchingUnreachable)
                                 .arg(shownNames, forLine(gone.join(QStringLiteral(", "))));
        if (counts.isEmpty())
            return forLine(WatchingTexts::kWatchingLine).arg(watched);
        const QString link =
            html ? QStringLiteral("<a href=\"%1\">%2</a>").arg(kResultsLink, counts.toHtmlEscaped())
                 : counts;
        return forLine(WatchingTexts::kWatchingLineWithCounts).arg(watched, link);
    };
    const QFontMetrics metrics(font());
    const int room = kRoom - metrics.horizontalAdvance(line(QString(), false));
    const QString shown =
        metrics.elidedText(names.join(QStringLiteral(", ")), Qt::ElideMiddle, qMax(room, 40));
    setText(line(shown.toHtmlEscaped(), true));
    setToolTip(tip.join(QLatin1Char('\n')));
    if (!counts.isEmpty())
        setAccessibleDescription(WatchingTexts::kShowResults);
}
