// SPDX-License-Identifier: GPL-3.0-or-later
// The port chooser's list follows the cable: every opening of the list shows the ports that open
// at that moment, on the real window offscreen against the simulator.
#include "ui/mainwindow.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QtTest>

namespace {

const QString Section = QStringLiteral("DURUzuv");

struct Listed
{
    bool shown = false; // Qt shows no list without items
    QStringList names;
    QStringList tips;
};

// Opens the chooser's list as the keyboard does and closes it again; what the list held.
Listed openList(QComboBox *chooser)
{
    Listed listed;
    QTest::keyClick(chooser, Qt::Key_Down, Qt::AltModifier);
    listed.shown = chooser->view()->isVisible();
    for (int i = 0; i < chooser->count(); ++i) {
        listed.names << chooser->itemText(i);
        listed.tips << chooser->itemData(i, Qt::ToolTipRole).toString();
    }
    chooser->hidePopup();
    return listed;
}

} // namespace

class tst_PortList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void followsTheSimulator();
    void leftAloneDuringARead();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
};

void tst_PortList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("DURUzuv.ini"));
    isolatePorts(m_settings);
}

// The simulator appears under COM3 and goes again between openings of the list, as a cable does
// under the stable name the port map gives it (the link vanishes with the device, as udev's
// /dev/serial/by-id links do). What the user typed into the chooser stays, with the cursor where
// it was.
void tst_PortList::followsTheSimulator()
{
    const QString cable = m_dir->filePath(QStringLiteral("usb-Norvo-if00-port0"));
    mapPort(m_settings, 3, cable);
    // A device that is there but does not open is not the chooser's (norvo-cli ports says why).
    mapPort(m_settings, 5, QStringLiteral("/dev/null"));
    MainWindow window(m_settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chooser = child<QComboBox>(window, "CmbCommPort");
    QCOMPARE(chooser->count(), 0);
    QTest::keyClicks(chooser->lineEdit(), QStringLiteral("COM12"));
    QTest::keyClick(chooser->lineEdit(), Qt::Key_Left);

    QCOMPARE(openList(chooser).names, QStringList());

    for (int round = 0; round < 2; ++round) {
        // Another port number, so that the simulator's own entry is not the one looked at.
        Simulator sim;
        QVERIFY(sim.start(m_settings, 20));
        QVERIFY(QFile::link(sim.terminal(), cable));
        const Listed present = openList(chooser);
        QVERIFY(present.shown);
        QCOMPARE(present.names, QStringList{QStringLiteral("COM3")});
        QCOMPARE(present.tips, QStringList{cable});
        QCOMPARE(chooser->currentText(), QStringLiteral("COM12"));
        QCOMPARE(chooser->currentIndex(), -1);
        QCOMPARE(chooser->lineEdit()->cursorPosition(), 4);
        QCOMPARE(openHere(sim.terminal()), 0);

        sim.stop();
        QVERIFY(QFile::remove(cable));
        QCOMPARE(openList(chooser).names, QStringList());
        QCOMPARE(chooser->currentText(), QStringLiteral("COM12"));
    }
}

// A read holds the serial control; opening the list meanwhile neither borrows its port nor
// empties the list, and the read goes on to its end.
void tst_PortList::leftAloneDuringARead()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, {QStringLiteral("--answer-from"), QStringLiteral("3")}));
    MainWindow window(m_settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chooser = child<QComboBox>(window, "CmbCommPort");
    // The list the scan after the first paint filled.
    QTRY_COMPARE(chooser->count(), 1);
    chooser->setEditText(QStringLiteral("COM3"));

    Listed duringRead;
    QTimer::singleShot(700, &window, [&] { duringRead = openList(chooser); });
    clickOn(window, "Command1");

    QVERIFY(duringRead.shown);
    QCOMPARE(duringRead.names, QStringList{QStringLiteral("COM3")});
    QVERIFY2(window.status().contains(QStringLiteral("Read successfully")),
             qPrintable(window.status()));
    QCOMPARE(IniFile(m_settings).read(Section, QStringLiteral("par5")), QStringLiteral("COM3"));
}

QTEST_MAIN(tst_PortList)
#include "tst_portlist.moc"
