// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-bare-window: an empty Qt window of the program's size and title, the yardstick the
// start-up benchmark holds the program against.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Norvo CONFIG"));
    window.setFixedSize(345, 545);
    window.show();
    return app.exec();
}
