// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QDialog>

class History;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "History…": the reads and writes kept, newest first, narrowed by callsign as it is typed.
// "Open" (or Enter, or a double click) loads the chosen one as opening a settings file does;
// "Show folder" opens the folder in the desktop's file manager.
class HistoryDialog : public QDialog
{
    Q_OBJECT
public:
    // open: loads a settings file into the window; true when it was taken.
    HistoryDialog(const History &history, std::function<bool(const QString &)> open,
                  QWidget *parent = nullptr);

    // Lists the files again, as the filter says.
    void refresh();

private:
    void openChosen();
    void showFolder();

    const History &m_history;
    std::function<bool(const QString &)> m_open;
    QLineEdit *m_filter;
    QTreeWidget *m_list;
    QPushButton *m_openButton;
    QPushButton *m_folderButton;
};
