// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/inifile.h"
#include "session/messages.h"
#include "session/session.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>

// Starts the Qt application, reads the command line, then builds the window on the located
// settings file and runs the event loop until the window's ended signal quits it. The parser runs
// before the window is built because process() itself exits on --help, --version or an unknown
// option.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("norvo-config");
    QApplication::setApplicationDisplayName(Messages::ProgramName);
    QApplication::setApplicationVersion(NORVO_VERSION);
    // Lets Wayland desktops match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName("norvo-config");

    QCommandLineParser parser;
    parser.setApplicationDescription("Reads, edits and writes the settings of a Norvo tracker.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("FILE", "A settings file (.norvo) to open at start.", "[FILE]");
    parser.process(app);

    MainWindow window(IniFile::locate(Session::SettingsFileName));
    QObject::connect(&window, &MainWindow::ended, &app, &QCoreApplication::quit);
    // Only the first file named is opened, and before show(), so the window first appears with its
    // settings.
    if (!parser.positionalArguments().isEmpty())
        window.openProfile(parser.positionalArguments().constFirst());
    window.show();
    return app.exec();
}
