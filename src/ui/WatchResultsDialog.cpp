/*
 * Lists what became of each watched file, as the shared FolderWatching reports it, in a dialog
 * that is not modal. The constructor fills the list from the results kept so far and then appends
 * each file as it is done. Each line names the file and either its PDF and notes or the reason it
 * failed and its log. Only the newest FolderWatching::kKeptResults lines stay.
 */
#include "ui/WatchResultsDialog.h"

#include "convert/job/ConversionTexts.h"

#include "ui/FolderWatching.h"
#include "ui/WatchingTexts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

WatchResultsDialog::WatchResultsDialog(FolderWatching &watching, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("watchResults"));
    setWindowTitle(WatchingTexts::kResultsTitle);
    setModal(false);
    m_list->setObjectName(QStringLiteral("results"));
    m_list->setWordWrap(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSpacing(2);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // The list is read, not worked in: the keys go to the button.
    buttons->button(QDialogButtonBox::Close)->setFocus();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(560, 320);

    for (const WatchResult &result : watching.results())
        append(result);
    // With no current row, nothing is highlighted when the dialog opens.
    m_list->setCurrentRow(-1);
    // New results arrive while the dialog is open, so the list keeps growing until it is closed.
    connect(&watching, &FolderWatching::fileDone, this, &WatchResultsDialog::append);
}

void WatchResultsDialog::append(const WatchResult &result)
{
    const WatchedFile &file = result.file;
    // Output, log and input are joined to the watched folder; QDir::filePath leaves an absolute
    // path unchanged.
    const QDir folder(result.folder);
    const QString name = QFileInfo(file.input).fileName();
    QString text;
    if (file.converted) {
        text = WatchingTexts::kConvertedEntry.arg(
            name, QDir::toNativeSeparators(folder.filePath(file.output)));
        for (const QString &note : file.notes)
            text += QLatin1Char('\n') + ConversionTexts::kNoteLine.arg(note);
    } else {
        text = WatchingTexts::kFailedEntry.arg(name, file.reason);
        if (!file.log.isEmpty())
            text += QLatin1Char('\n') + WatchingTexts::kLogEntry.arg(
                                            QDir::toNativeSeparators(folder.filePath(file.log)));
    }
    auto *item = new QListWidgetItem(text);
    item->setToolTip(QDir::toNativeSeparators(folder.filePath(file.input)));
    // A failure stands out; a success is a plain line.
    if (!file.converted) {
        item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
    }
    // Marks each line as converted or failed for anyone reading the list's items.
    item->setData(Qt::UserRole, file.converted);
    m_list->addItem(item);
    while (m_list->count() > FolderWatching::kKeptResults)
        delete m_list->takeItem(0);
    // Keeps the newest result in view.
    m_list->scrollToBottom();
}
