// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-form-window: the program's form alone, as uic builds it (every control with its caption,
// the window's font), with what the first sight of the window shows beside it: the link label's
// text in its face, and the icon. It does none of the program's other start-up work: no caption
// fitting, no port scan, no settings file. The start-up benchmark launches it in the program's
// place to show what the form itself costs over an empty window.
#include "ui/formlook.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    Ui::MainWindow form;
    form.setupUi(&window);
    window.setWindowTitle(QStringLiteral("Norvo CONFIG"));
    window.setWindowIcon(programIcon());
    window.setFixedSize(345, 545);
    showLink(form.Label20, {});
    window.show();
    return app.exec();
}
