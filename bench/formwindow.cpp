// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-form-window: the program's form alone, as uic builds it (every control with its caption,
// the window's font), shown without any of the program's own start-up work: no caption fitting,
// no port scan, no settings file. The start-up benchmark launches it in the program's place to
// show what the form itself costs over an empty window.
#include "ui_mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    Ui::MainWindow form;
    form.setupUi(&window);
    window.setWindowTitle(QStringLiteral("Norvo CONFIG"));
    window.setFixedSize(345, 545);
    window.show();
    return app.exec();
}
