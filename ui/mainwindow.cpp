#include "ui/mainwindow.h"

#include "ui/windowfields.h"
#include "ui_mainwindow.h"

MainWindow::MainWindow(const QString &settingsPath, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MainWindow>()), m_settingsPath(settingsPath)
{
    ui->setupUi(this);
    m_fields = std::make_unique<WindowFields>(*ui);
}

MainWindow::~MainWindow() = default;
void MainWindow::FillFieldLists() {}
void MainWindow::LoadDefaults() {}
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}
void MainWindow::Command0_Click() {}
void MainWindow::Check6_Change() {}
void MainWindow::Combo3_Click() {}
void MainWindow::Label20_Click() {}
void MainWindow::virtualGpsRule() {}
void MainWindow::transModeRule() {}
void MainWindow::setStatus(const QString &) {}
QString MainWindow::status() const { return {}; }
