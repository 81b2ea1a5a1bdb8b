#include "link/inifile.h"
#include "ui/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("norvo-config");
    QApplication::setApplicationDisplayName("Norvo CONFIG");
    // Lets Wayland desktops match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName("norvo-config");
    MainWindow window(IniFile::locate("DURUzuv.ini"));
    QObject::connect(&window, &MainWindow::ended, &app, &QCoreApplication::quit);
    window.show();
    return app.exec();
}
