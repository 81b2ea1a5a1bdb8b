// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/historydialog.h"

#include "session/history.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Shows the kept reads and writes as rows of a tree and hands the file behind the chosen row to a
// callback. refresh() stores each file's path in its row, and openChosen() takes it back from the
// current row, so the columns are for display only. The Open button and activating a row both end
// in openChosen(), which closes the dialog only when the callback returns true. The history is
// held by reference and must outlive the dialog.
HistoryDialog::HistoryDialog(const History &history, std::function<bool(const QString &)> open,
                             QWidget *parent)
    : QDialog(parent), m_history(history), m_open(std::move(open)), m_filter(new QLineEdit(this)),
      m_list(new QTreeWidget(this)), m_openButton(new QPushButton(u"&Open"_s, this)),
      m_folderButton(new QPushButton(u"Show &folder"_s, this))
{
    setWindowTitle(u"History"_s);
    auto *filterLabel = new QLabel(u"&Callsign:"_s, this);
    filterLabel->setBuddy(m_filter);
    m_filter->setObjectName(u"historyFilter"_s);
    m_filter->setClearButtonEnabled(true);
    m_filter->setToolTip(u"Shows only the reads and writes of this callsign (BG5ABC, or "
                         u"BG5ABC-7 for one SSID)"_s);

    m_list->setObjectName(u"historyList"_s);
    m_list->setAccessibleName(u"Reads and writes kept"_s);
    m_list->setHeaderLabels({u"Time"_s, u"Kind"_s, u"Callsign-SSID"_s, u"Version"_s, u"Port"_s});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setUniformRowHeights(true);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(m_list, &QTreeWidget::itemActivated, this, &HistoryDialog::openChosen);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this] { m_openButton->setEnabled(m_list->currentItem() != nullptr); });

    m_openButton->setObjectName(u"historyOpen"_s);
    m_openButton->setToolTip(u"Loads the settings into the window, as opening a settings file "
                             u"does; Write Config then puts them back"_s);
    m_folderButton->setObjectName(u"historyShowFolder"_s);
    m_folderButton->setToolTip(QDir::toNativeSeparators(m_history.folder()));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_openButton, QDialogButtonBox::AcceptRole);
    // ActionRole makes the box emit neither accepted nor rejected, so showing the folder leaves
    // the dialog open.
    buttons->addButton(m_folderButton, QDialogButtonBox::ActionRole);
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    // Accepting is opening: a button box would otherwise close on "Open" with nothing loaded.
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    connect(m_openButton, &QPushButton::clicked, this, &HistoryDialog::openChosen);
    connect(m_folderButton, &QPushButton::clicked, this, &HistoryDialog::showFolder);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Each edit of the filter rebuilds the whole list; refresh() takes no argument and reads the
    // text from the box itself.
    connect(m_filter, &QLineEdit::textChanged, this, &HistoryDialog::refresh);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    // In reading order: the filter, the list, then the buttons.
    setTabOrder(m_filter, m_list);
    setTabOrder(m_list, m_openButton);
    setTabOrder(m_openButton, m_folderButton);
    setTabOrder(m_folderButton, close);
    resize(560, 360);
    // Fills the list once the signals are connected; the focus then goes to the list rather than
    // the filter, so the arrow keys work at once on the first row.
    refresh();
    m_list->setFocus();
}

// Rebuilds the rows in the order entries() returns them. An earlier choice is not kept: the first
// row becomes the current one.
void HistoryDialog::refresh()
{
    m_list->clear();
    for (const History::Entry &entry : m_history.entries(m_filter->text())) {
        // Passing the tree as parent appends the row and gives the tree ownership, so the clear()
        // above deletes the old rows.
        auto *item = new QTreeWidgetItem(
            m_list, {QLocale().toString(entry.time.toLocalTime(), u"yyyy-MM-dd HH:mm:ss"_s),
                     entry.kind == History::Kind::Read ? u"read"_s : u"write"_s, entry.station,
                     entry.version, entry.port});
        item->setData(0, Qt::UserRole, entry.path);
        item->setToolTip(0, QDir::toNativeSeparators(entry.path));
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // Needed besides the currentItemChanged connection: a list empty from the start has no change
    // of current row to report, and a new button is enabled.
    m_openButton->setEnabled(m_list->currentItem() != nullptr);
}

// When the callback returns false the dialog stays open with its row still chosen, so another can
// be tried.
void HistoryDialog::openChosen()
{
    const QTreeWidgetItem *item = m_list->currentItem();
    if (item && m_open(item->data(0, Qt::UserRole).toString()))
        accept();
}

void HistoryDialog::showFolder()
{
    // Creates the folder if it does not exist yet, so that the file manager has something to open.
    QDir().mkpath(m_history.folder());
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_history.folder()));
}
