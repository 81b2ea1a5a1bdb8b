// SPDX-License-Identifier: GPL-3.0-or-later
// What the window does at start-up and with a port that does not open, on the real window
// offscreen.
#include "link/serialcontrol.h"
#include "ui/mainwindow.h"
#include "windowfixture.h"

#include <QtTest>

namespace {

const QString Section = QStringLiteral("DURUzuv");

// Shows the window and waits for the port chooser's list, which is filled once the window has
// been drawn. An entry that no scan lists is put in first: the wait ends when the scan has
// replaced the list.
void showAndWaitForTheScan(MainWindow &window)
{
    auto *chooser = child<QComboBox>(window, "CmbCommPort");
    const QString stale = QStringLiteral("stale entry");
    // Kept because adding to an empty list may select the new entry, and clearing the selection
    // empties the edit line. The text is put back below, so the window starts as it was.
    const QString text = chooser->currentText();
    chooser->addItem(stale);
    chooser->setCurrentIndex(-1);
    chooser->setEditText(text);
    window.show();
    // A failed QVERIFY leaves just this function, so callers have to ask
    // QTest::currentTestFailed() before they go on.
    QVERIFY(QTest::qWaitFor([&] { return chooser->findText(stale) < 0; }));
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readWithPortThatDoesNotOpen();
    void scanListsThePortsThatOpen_data();
    void scanListsThePortsThatOpen();
    void scanSkipsAPortInUse();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
};

// Runs before each test and each data row, so every one starts with an empty folder and no
// settings file from the one before.
void tst_Startup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("DURUzuv.ini"));
    isolatePorts(m_settings);
}

void tst_Startup::readWithPortThatDoesNotOpen()
{
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM5"));

    clickOn(window, "Command1");

    // Checked straight after the click, without waiting: the failure to open is reported before
    // the click returns.
    QVERIFY(window.status().contains(QStringLiteral("no such device")));
    QCOMPARE(shown(window, "Command1"), QStringLiteral("Read Config"));
    QVERIFY(child(window, "Command1")->isEnabled());
    QVERIFY(child(window, "Command2")->isEnabled());
    // The chosen port is remembered even though it didn't open.
    QCOMPARE(IniFile(m_settings).read(Section, QStringLiteral("par5")), QStringLiteral("COM5"));
}

void tst_Startup::scanListsThePortsThatOpen_data()
{
    QTest::addColumn<QList<int>>("mapped"); // to the simulator's terminal
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("listed");

    // COM7 is remembered but not mapped: it must stay in the edit line without appearing in the
    // list.
    QTest::newRow("three of sixteen, remembered one missing")
        << QList<int>{2, 5, 16} << "COM7" << QStringList{"COM2", "COM5", "COM16"};
    QTest::newRow("none, no remembered port") << QList<int>{} << "" << QStringList{};
}

void tst_Startup::scanListsThePortsThatOpen()
{
    QFETCH(QList<int>, mapped);
    QFETCH(QString, remembered);
    QFETCH(QStringList, listed);

    Simulator sim;
    // Started as port 20, which isn't among the ports expected in the list; the loop below maps
    // the row's numbers to the same terminal.
    QVERIFY(sim.start(m_settings, 20));
    for (int n : mapped)
        mapPort(m_settings, n, sim.terminal());
    if (!remembered.isEmpty())
        IniFile(m_settings).write(Section, QStringLiteral("par5"), remembered);

    MainWindow window(m_settings);
    showAndWaitForTheScan(window);
    if (QTest::currentTestFailed())
        return;

    auto *chooser = child<QComboBox>(window, "CmbCommPort");
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i) {
        items << chooser->itemText(i);
        QCOMPARE(chooser->itemData(i, Qt::ToolTipRole).toString(), sim.terminal());
    }
    QCOMPARE(items, listed);
    QCOMPARE(chooser->currentText(), remembered);
    // The remembered text is shown without any entry being selected, so the scan hasn't put a port
    // it found in its place.
    QCOMPARE(chooser->currentIndex(), -1);
    QCOMPARE(openHere(sim.terminal()), 0);
}

void tst_Startup::scanSkipsAPortInUse()
{
    Simulator free;
    QVERIFY(free.start(m_settings, 1));
    Simulator held;
    QVERIFY(held.start(m_settings, 2));
    SerialControl otherProgram;
    // The number is ignored and the held terminal returned. `held` is declared before this object
    // and so outlives it, as the captured reference needs.
    otherProgram.setDeviceResolver([&](int) { return held.terminal(); });
    QVERIFY(otherProgram.open());

    MainWindow window(m_settings);
    showAndWaitForTheScan(window);
    if (QTest::currentTestFailed())
        return;

    auto *chooser = child<QComboBox>(window, "CmbCommPort");
    // Both ports are mapped, but the one already open elsewhere is left out.
    QCOMPARE(chooser->count(), 1);
    QCOMPARE(chooser->itemText(0), QStringLiteral("COM1"));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
