// The command sequences that talk to the tracker: start-up's port scan, read, write and exit.
#include "ui/mainwindow.h"

#include <QCloseEvent>

QString MainWindow::ReadINI(const QString &, const QString &, const QString &) const { return {}; }
void MainWindow::WriteINI(const QString &, const QString &, const QString &, const QString &) {}
void MainWindow::WriteCommSet(const QString &, const QString &, const QString &, const QString &,
                              const QString &, const QString &, const QString &, const QString &)
{
}
bool MainWindow::START() { return false; }
void MainWindow::WaitMs(int) {}
void MainWindow::ScanPorts() {}
void MainWindow::setUpSerialControl() {}
void MainWindow::ReportDecoding(const QString &) {}
void MainWindow::Command1_Click() {}
void MainWindow::Command2_Click() {}
void MainWindow::Command3_Click() {}
void MainWindow::OnSerialEvent(int) {}
void MainWindow::closeEvent(QCloseEvent *event) { QWidget::closeEvent(event); }
