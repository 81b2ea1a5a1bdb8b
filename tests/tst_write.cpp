// SPDX-License-Identifier: GPL-3.0-or-later
// "Write Config" end to end: the real window, offscreen, against the tracker simulator.
#include "ui/mainwindow.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QtTest>

namespace {

// Separates the two halves of each bilingual message. The tests with variable text split the
// status at this pair and expect exactly two lines, Chinese first and English second.
const QString CrLf = QStringLiteral("\r\n");
// Also serves as a trigger: the When objects below act once the status equals this text exactly,
// which is how a test gets in while a write is running.
const QString Writing = QStringLiteral("正在写入......") + CrLf + QStringLiteral("Writing ...... ");
// The plain outcome, for a write with no read before it. After a read of the same tracker the
// status carries a note on the number of changed settings as well, so those tests spell out their
// own text.
const QString Success =
    QStringLiteral("    写入成功！！！") + CrLf + QStringLiteral("Write successful !");
const QString Failure = QStringLiteral("    写入失败，请重试！！！") + CrLf +
                        QStringLiteral("Write failure , Please try again !");
const QString Refused = QStringLiteral("正在读写设备，请稍候！") + CrLf +
                        QStringLiteral("A read or write is running, please wait !");
const QString CheckA = QStringLiteral("写入出错Delay Time取值必须是0000-9999") + CrLf +
                       QStringLiteral("Write Error , Delay Time Value Must be 0000-9999 .");

// One piece of the write and the least time, in milliseconds, that must pass between its last byte
// and the first byte of the next piece. The pause of the final piece is not tested, since no byte
// follows to measure it by.
struct Send
{
    QByteArray bytes;
    int pauseAfterMs;
};

// What "Load Default" followed by "Write Config" puts on the line.
QList<Send> factoryWrite(bool virtualGps)
{
    // The length is given because the data begins with a zero byte. Without it the literal would
    // be read as a C string and come out empty.
    const QByteArray end("\0\r\n", 3);
    // The order counts as much as the content: the tests compare the received bytes with this list
    // joined end to end, and take its first entries as what an interrupted write has sent.
    QList<Send> sends{
        {"@01NOCALL9", 100},
        {"@052", 100},
        {"@024", 20},
        {"@06>/", 200},
        {"@041", 20},
        {"@031", 200},
        {"@071", 50},
        {"@080015", 20},
        {"@09NORVO" + end, 300},
        {"@10144.640MHz" + end, 300},
        {"@120", 20},
        {"@131", 20},
        {"@140PP", 30},
    };
    // With virtual GPS the switch and the position text are two pieces with their own pauses,
    // giving 13 + 2 + 2 = 17 entries. Without it there is one piece and 16 entries, the total that
    // lineDrops expects in "3 of 16".
    if (virtualGps)
        sends << Send{"@151", 10} << Send{"!3035.00N/11417.00ErPHG1010" + end, 600 + 20};
    else
        sends << Send{"@150", 20};
    sends << Send{"@16144.6400", 50} << Send{"@171", 20};
    return sends;
}

// Drops the pauses and keeps the order, so a whole write or its first few groups can be compared
// with the received bytes in one step.
QByteArray joined(const QList<Send> &sends)
{
    QByteArray all;
    for (const Send &send : sends)
        all += send.bytes;
    return all;
}

} // namespace

// The tests work the window's controls, then compare the status text and, in most cases, what
// reached the tracker. Clicking "Write Config" is expected to return only when the write is over,
// so the outcome is read straight after the click, without waiting.
class tst_Write : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void factoryDefaults_data();
    void factoryDefaults();
    void roundTrip();
    void editedCallsignReachesTheTracker();
    void unreadablePositionGoesOutFlagged();
    void lineDrops();
    void badFieldSendsNothing_data();
    void badFieldSendsNothing();
    void fieldSpoiledDuringPause();
    void acknowledgement_data();
    void acknowledgement();
    void staleOkDoesNotCount();
    void portThatDoesNotOpen();
    void readOrWriteDuringWrite();
    void refusedWriteSaysOnlyThat();

private:
    // heldByTest is how many times the test process itself has the device open. It is 0 with the
    // simulator and 1 with a PtyTracker, which lives in this process and would otherwise look like
    // a port the window had left open.
    void expectIdle(const MainWindow &window, const QString &device, int heldByTest = 0);
    // Every write here starts from the factory settings, to the simulator on COM3.
    void chooseSimulatorAndLoadDefaults(MainWindow &window);

    // Owns the directory that holds the settings file, so it has to live as long as the windows
    // that a test builds on that file.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
};

// Qt Test runs this before each test function and again before each data row. Replacing m_dir
// deletes the previous directory, so no port mapping or saved setting carries over from one case
// to the next.
void tst_Write::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("DURUzuv.ini"));
    isolatePorts(m_settings);
}

// Leaves virtual GPS off, as the first row of factoryDefaults shows. A test that wants it on
// clicks Check6 once afterwards; a click before this call would be undone by the defaults.
void tst_Write::chooseSimulatorAndLoadDefaults(MainWindow &window)
{
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));
    clickOn(window, "Command0");
}

// Checks that a finished write, good or bad, has released the device and left both buttons usable.
// A failed check returns from this helper only: the test is marked as failed, but its remaining
// lines still run.
void tst_Write::expectIdle(const MainWindow &window, const QString &device, int heldByTest)
{
    QCOMPARE(openHere(device), heldByTest);
    QCOMPARE(shown(window, "Command1"), QStringLiteral("Read Config"));
    QVERIFY(child(window, "Command1")->isEnabled());
    QVERIFY(child(window, "Command2")->isEnabled());
}

void tst_Write::factoryDefaults_data()
{
    QTest::addColumn<bool>("virtualGps");
    QTest::newRow("virtual GPS off") << false;
    QTest::newRow("virtual GPS on") << true;
}

void tst_Write::factoryDefaults()
{
    QFETCH(bool, virtualGps);
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    window.show();
    // No read before: the write must still go to the chosen port, not to the scan's last one.
    chooseSimulatorAndLoadDefaults(window);
    if (virtualGps)
        clickOn(window, "Check6");

    clickOn(window, "Command2");

    QCOMPARE(window.status(), Success);
    expectIdle(window, sim.terminal());

    sim.settle();
    const QList<Send> sends = factoryWrite(virtualGps);
    QCOMPARE(sim.received(), joined(sends));
    // `at` is the index of the first byte of the next piece and `last` that of the final byte of
    // the current one. The first piece, "@01NOCALL9", has 10 bytes, so last = 9 and at = 10, and
    // the gap between those two arrivals must show 100 ms.
    qsizetype at = 0;
    Simulator::PauseCheck pauses;
    for (int i = 0; i + 1 < sends.size(); ++i) {
        const qsizetype last = at + sends[i].bytes.size() - 1;
        at += sends[i].bytes.size();
        const qint64 gapUs = sim.arrival(at) - sim.arrival(last);
        QVERIFY2(pauses.shows(gapUs, sends[i].pauseAfterMs),
                 qPrintable(QStringLiteral("%1 came %2 us after %3, wanted %4 ms")
                                .arg(QString::fromLatin1(sends[i + 1].bytes.toHex()))
                                .arg(gapUs)
                                .arg(QString::fromLatin1(sends[i].bytes.toHex()))
                                .arg(sends[i].pauseAfterMs)));
    }
    // Over the whole write only the first stamp's lag can shorten what the pauses add up to.
    int pausesMs = 0;
    // The last piece is left out because `at` now points at its first byte, where the measured
    // span ends. The sum is 1450 ms with virtual GPS off and 2060 ms with it on.
    for (int i = 0; i + 1 < sends.size(); ++i)
        pausesMs += sends[i].pauseAfterMs;
    QVERIFY(Simulator::showsPause(sim.arrival(at) - sim.arrival(0), pausesMs));
}

// Reads a tracker with unusual settings and writes them back untouched; the tracker must end up
// exactly as it was. The callsign group ends in ":" because the SSID travels as one character
// counted up from "0", so 10 becomes ":".
void tst_Write::roundTrip()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3,
                      {"--version", "ASIMT 1.0", // locks the digipeater switch
                       "--set", "@01N0CALL:", "--set", "@141!}", "--set",
                       "@151!3100.00N/12100.00EjPHG2020", "--set", "@053", "--set", "@032", "--set",
                       "@06a\\", "--set", "@10Round trip", "--set", "@130"}));
    // Taken before the window exists, as the reference for the end. It must not be empty, or
    // comparing two empty lists would pass without proving anything.
    const QList<QByteArray> before = sim.state();
    QVERIFY(!before.isEmpty());
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    clickOn(window, "Command1");
    QCOMPARE(window.status(), QStringLiteral("Connection is successful(连接成功)") + CrLf +
                                  QStringLiteral("Read successfully(读取成功)"));
    // The locked digipeater switch shows as greyed, neither on nor off. That third state is what
    // keeps group 12 out of the write below.
    QCOMPARE(child<QCheckBox>(window, "Check2")->checkState(), Qt::PartiallyChecked);
    QCOMPARE(shown(window, "Combo6"), QStringLiteral("-16"));

    clickOn(window, "Command2");

    // Written after a read of the same tracker: the outcome counts what it changed.
    QCOMPARE(window.status(), QStringLiteral("    写入成功！！！（没有改动设置）") + CrLf +
                                  QStringLiteral("Write successful ! (no setting changed)"));
    sim.settle();
    QCOMPARE(sim.state(), before);
    const QByteArray sent = sim.received();
    // An unchanged state alone would also result if these groups had never been sent, so their
    // bytes are looked for in the traffic itself.
    QVERIFY(sent.contains("@01N0CALL:"));
    QVERIFY(sent.contains("@141!}"));
    QVERIFY(sent.contains("@151!3100.00N/12100.00EjPHG2020"));
    QVERIFY(!sent.contains("@12")); // a greyed switch is not written
    QCOMPARE(shown(window, "Combo6"), QStringLiteral("-16"));
}

void tst_Write::editedCallsignReachesTheTracker()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));
    clickOn(window, "Command1");
    QCOMPARE(shown(window, "Text1"), QStringLiteral("NOCALL"));

    auto *callsign = child<QLineEdit>(window, "Text1");
    // Selecting the text first makes the typed callsign replace "NOCALL" instead of being added to
    // it.
    callsign->selectAll();
    QTest::keyClicks(callsign, QStringLiteral("BG7ABC"));
    clickOn(window, "Command2");

    QCOMPARE(window.status(), QStringLiteral("    写入成功！！！（改动了1项设置）") + CrLf +
                                  QStringLiteral("Write successful ! (1 setting changed)"));
    sim.settle();
    // The list is searched for a whole entry, so this checks the SSID too: the new callsign must
    // be stored with the 9 that was read from the tracker and not edited.
    QVERIFY(sim.state().contains("01 BG7ABC9"));
}

// The tracker may know forms of the position that the program does not: a text that does not
// read goes out as it stands, and the outcome says so.
void tst_Write::unreadablePositionGoesOutFlagged()
{
    // The text typed here is the factory position without its last two characters. Virtual GPS has
    // to be switched on first, because with it off the write sends "@150" and no position at all.
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    window.show();
    chooseSimulatorAndLoadDefaults(window);
    clickOn(window, "Check6");
    auto *position = child<QLineEdit>(window, "Text2");
    position->selectAll();
    QTest::keyClicks(position, QStringLiteral("!3035.00N/11417.00ErPHG10"));

    clickOn(window, "Command2");

    QCOMPARE(window.status(),
             QStringLiteral("    写入成功！！！（位置文本无法识别，照原样发送）") + CrLf +
                 QStringLiteral(
                     "Write successful ! (the position text does not read; sent as it stands)"));
    sim.settle();
    // Matching through to "@16" shows that the text is neither completed nor cut: the usual zero
    // byte, CR and LF follow it, and then the next group.
    QVERIFY(
        sim.received().contains("@151!3035.00N/11417.00ErPHG10" + QByteArray("\0\r\n", 3) + "@16"));
}

void tst_Write::lineDrops()
{
    // By the order in factoryWrite the three groups that get through are 01, 05 and 02.
    Simulator sim;
    // Gone on the third command, in the middle of the write.
    QVERIFY(sim.start(m_settings, 3, {"--hangup-after", "3"}));
    MainWindow window(m_settings);
    window.show();
    chooseSimulatorAndLoadDefaults(window);

    clickOn(window, "Command2");

    const QStringList lines = window.status().split(CrLf);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].startsWith(QStringLiteral("ComPort COM3 (") + sim.terminal() +
                                 QStringLiteral(") failed and was closed")),
             qPrintable(lines[1]));
    // The tracker took three groups, and may keep them.
    QVERIFY2(lines[0].endsWith(QStringLiteral("；已发送3/16组")), qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(QStringLiteral(" ; 3 of 16 setting groups went out .")),
             qPrintable(lines[1]));
    expectIdle(window, sim.terminal());
}

void tst_Write::badFieldSendsNothing_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("A: delay too short") << QByteArray("Text10") << QStringLiteral("15") << CheckA;
    // This value and the next have the required four characters, so a test of length alone would
    // let them pass; only digits are allowed.
    QTest::newRow("A: delay with a sign")
        << QByteArray("Text10") << QStringLiteral("-001") << CheckA;
    QTest::newRow("A: delay with a point")
        << QByteArray("Text10") << QStringLiteral("1.50") << CheckA;
    // The SSID is sent as the character "0" plus its value. 0x30 + 16 is 0x40, which is "@", the
    // character that opens each group.
    QTest::newRow("SSID 16, which would go out as @")
        << QByteArray("Combo5") << QStringLiteral("16")
        << QStringLiteral("写入出错，SSID 16 超出范围0-15") + CrLf +
               QStringLiteral("Write Error , SSID 16 is out of range 0-15 .");
    QTest::newRow("SSID -1") << QByteArray("Combo5") << QStringLiteral("-1")
                             << QStringLiteral("写入出错，SSID -1 超出范围0-15") + CrLf +
                                    QStringLiteral("Write Error , SSID -1 is out of range 0-15 .");
    QTest::newRow("B: offset 46")
        << QByteArray("Combo4") << QStringLiteral("46")
        << QStringLiteral("写入出错，精度和纬度的纠偏范围为-45 ---45之间") + CrLf +
               QStringLiteral("Write Error , Longitude And Latitude Value Must be -45 ---45 "
                              "Between");
    QTest::newRow("C: frequency of 7 characters")
        << QByteArray("Text3") << QStringLiteral("144.640")
        << QStringLiteral("写入出错Tx/Rx取值必须是xxx.xxxx") + CrLf +
               QStringLiteral("Write Error , Tx/Rx Value Must be xxx.xxxx .");
    // The list offers "300ms", so a bare number is refused even though its meaning seems plain.
    // The entry must match an item in full, as the next row also shows with a text that merely
    // begins like one.
    QTest::newRow("PTT delay typed without its unit")
        << QByteArray("Combo2") << QStringLiteral("300")
        << QStringLiteral("写入出错，PTT Delay必须是列表中的一项") + CrLf +
               QStringLiteral("Write Error , PTT Delay Must be one of 60ms, 120ms, 180ms, 300ms, "
                              "480ms, 600ms, 1000ms .");
    QTest::newRow("transmit mode that is no item")
        << QByteArray("Combo3") << QStringLiteral("Smart Beacon")
        << QStringLiteral("写入出错，trans Mode必须是列表中的一项") + CrLf +
               QStringLiteral("Write Error , trans Mode Must be one of Manual, Auto, Manual+Auto, "
                              "Smart, Smart+Manual .");
    QTest::newRow("comment without a Latin-1 form")
        << QByteArray("Text7") << QStringLiteral("北京 APRS")
        << QStringLiteral("写入出错，Comment Text含有无法发送的字符") + CrLf +
               QStringLiteral("Write Error , Comment Text has characters that cannot be sent .");
}

void tst_Write::badFieldSendsNothing()
{
    QFETCH(QByteArray, control);
    QFETCH(QString, value);
    QFETCH(QString, message);

    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    window.show();
    chooseSimulatorAndLoadDefaults(window);
    // A row may name only a line edit or an editable combo box. Any other control would give a
    // null pointer in the second cast.
    QWidget *box = child(window, control.constData());
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->setText(value);
    else
        qobject_cast<QComboBox *>(box)->setEditText(value);

    clickOn(window, "Command2");

    QCOMPARE(window.status(), message);
    expectIdle(window, sim.terminal());
    sim.settle();
    // Not even the first group may go out, although some of these fields, such as the frequency,
    // belong to groups near the end. The whole form is therefore checked before the first byte is
    // sent.
    QCOMPARE(sim.received(), QByteArray());
}

void tst_Write::fieldSpoiledDuringPause()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    window.show();
    chooseSimulatorAndLoadDefaults(window);
    // Edited during the pause after the first group, past the check before group 1.
    When spoiler([&] { return window.status() == Writing; },
                 [&] { child<QLineEdit>(window, "Text10")->setText(QStringLiteral("15")); });

    clickOn(window, "Command2");

    QVERIFY(spoiler.done);
    QCOMPARE(window.status(),
             QStringLiteral("写入出错Delay Time取值必须是0000-9999，之前的设置已写入") + CrLf +
                 QStringLiteral("Write Error , Delay Time Value Must be 0000-9999 ; the settings "
                                "before it were written ."));
    expectIdle(window, sim.terminal());
    sim.settle();
    // The first seven groups end with "@071". The delay is the eighth, "@08", so the write stops
    // right there: a field is checked again when its turn comes, not just at the start.
    QCOMPARE(sim.received(), joined(factoryWrite(false).first(7)));
}

void tst_Write::acknowledgement_data()
{
    QTest::addColumn<QString>("ack");
    QTest::addColumn<QString>("message");

    QTest::newRow("every group") << "each" << Success;
    // A single acknowledgement is enough, even if it comes only for the final group. With none at
    // all the write is reported as failed, though the groups were sent.
    QTest::newRow("only the last group") << "last" << Success;
    QTest::newRow("none") << "never" << Failure;
}

void tst_Write::acknowledgement()
{
    QFETCH(QString, ack);
    QFETCH(QString, message);

    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, {"--ack", ack}));
    MainWindow window(m_settings);
    window.show();
    chooseSimulatorAndLoadDefaults(window);

    clickOn(window, "Command2");

    QCOMPARE(window.status(), message);
    expectIdle(window, sim.terminal());
}

// An "OK" that came before the write (here inside a read's report) is no acknowledgement of it.
void tst_Write::staleOkDoesNotCount()
{
    // Uses a scripted tracker to place an "OK" line inside the report of a read. The read must be
    // seen to succeed before the write starts, which shows that this "OK" had already arrived by
    // then.
    PtyTracker tracker;
    QVERIFY(tracker.open());
    tracker.answer("01 AB    ;\r\nOK\r\n");
    mapPort(m_settings, 4, tracker.path());
    MainWindow window(m_settings);
    window.show();
    clickOn(window, "Command0");
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM4"));
    clickOn(window, "Command1");
    QVERIFY(window.status().endsWith(QStringLiteral("Read successfully(读取成功)")));

    clickOn(window, "Command2");

    QCOMPARE(window.status(), Failure);
    expectIdle(window, tracker.path(), 1);
}

// The simulator stays reachable on COM3 throughout. That it receives nothing shows that the write
// does not fall back to another port when the chosen one cannot be opened.
void tst_Write::portThatDoesNotOpen()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    window.show();
    clickOn(window, "Command0");
    // Fails the port-name rule and becomes COM1, which has no device here.
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("com3"));

    clickOn(window, "Command2");

    QCOMPARE(shown(window, "CmbCommPort"), QStringLiteral("COM1"));
    const QStringList lines = window.status().split(CrLf);
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines) {
        // Both language lines must name the port as well as the device path it maps to.
        QVERIFY2(line.contains(QStringLiteral("COM1")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("/nonexistent/norvo-tty1")), qPrintable(line));
    }
    QVERIFY(lines[1].contains(QStringLiteral("no such device")));
    expectIdle(window, sim.terminal());
    sim.settle();
    QCOMPARE(sim.received(), QByteArray());
}

void tst_Write::readOrWriteDuringWrite()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    window.show();
    chooseSimulatorAndLoadDefaults(window);

    QStringList refusals;
    bool writeGoesOn = false;
    // Runs nested inside the outer click. Results are only collected here and compared after that
    // click returns, since a failed QCOMPARE in the lambda would leave just the lambda.
    When meddler([&] { return window.status() == Writing; },
                 [&] {
                     // "Load Default" enables both buttons even while the write runs.
                     clickOn(window, "Command0");
                     clickOn(window, "Command1");
                     refusals << window.status();
                     clickOn(window, "Command2");
                     refusals << window.status();
                     // Still exactly one opening: the refused read and write must neither close
                     // the running write's port nor open it a second time.
                     writeGoesOn = openHere(sim.terminal()) == 1;
                 });
    clickOn(window, "Command2");

    QVERIFY(meddler.done);
    QCOMPARE(refusals, QStringList({Refused, Refused}));
    QVERIFY(writeGoesOn);
    QCOMPARE(window.status(), Success);
    sim.settle();
    // "Load Default" in mid-write puts back the values already in the form, so the bytes are those
    // of an undisturbed factory write.
    QCOMPARE(sim.received(), joined(factoryWrite(false)));
}

// A write refused while another runs sent nothing: the note on a position sent as it stands
// belongs to the write that runs, not to the refusal.
void tst_Write::refusedWriteSaysOnlyThat()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    window.show();
    chooseSimulatorAndLoadDefaults(window);
    auto *position = child<QLineEdit>(window, "Text2");
    // Needed twice, each time after "Load Default", which restores the position and switches
    // virtual GPS off. The second call gives the refused write a text that would earn the note,
    // and keeps it in place for the running write, whose position group is still to come.
    const auto unreadablePosition = [&] {
        clickOn(window, "Check6");
        position->selectAll();
        QTest::keyClicks(position, QStringLiteral("!3035.00N/11417.00ErPHG10"));
    };
    unreadablePosition();
    QString refusal;
    When meddler([&] { return window.status() == Writing; },
                 [&] {
                     // "Load Default" enables the button even while the write runs.
                     clickOn(window, "Command0");
                     unreadablePosition();
                     clickOn(window, "Command2");
                     refusal = window.status();
                 });

    clickOn(window, "Command2");

    QVERIFY(meddler.done);
    QCOMPARE(refusal, Refused);
    // Only the ending is compared: the note must survive the refusal and appear in the outcome of
    // the write that did run.
    QVERIFY2(window.status().endsWith(
                 QStringLiteral("(the position text does not read; sent as it stands)")),
             qPrintable(window.status()));
}

QTEST_MAIN(tst_Write)
#include "tst_write.moc"
