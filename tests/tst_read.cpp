// SPDX-License-Identifier: GPL-3.0-or-later
// "Read Config" end to end: the real window, offscreen, against the tracker simulator.
#include "ui/mainwindow.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

const QString CrLf = QStringLiteral("\r\n");
// Ends with a line break, so the outcome that follows becomes the display's second line. While the
// read waits for the report the status is exactly this text, which the tests below use as their
// cue.
const QString Connected = QStringLiteral("Connection is successful(连接成功)") + CrLf;

// Both languages carry the same try number. Tests wait for progress(2), for instance, to act while
// the second try is under way.
QString progress(int n)
{
    return QStringLiteral("请立刻重新启动设备！------连接第%1/20次......").arg(n) + CrLf +
           QStringLiteral("Please restart Norvo......Connection %1/20Times......").arg(n);
}

QString portOpen(const QString &port)
{
    return QStringLiteral("串口") + port + QStringLiteral("已经打开,正在连接......") + CrLf +
           QStringLiteral("ComPort") + port + QStringLiteral(" is Open , Connecting.....");
}

// Where each "@SETUP" arrived, in microseconds.
QList<qint64> setupArrivals(const Simulator &sim)
{
    // Looks up each call's offset in the received bytes and asks the simulator when the byte at
    // that offset came in. The result is in the order of sending.
    QList<qint64> times;
    const QByteArray all = sim.received();
    for (qsizetype at = all.indexOf("@SETUP"); at >= 0; at = all.indexOf("@SETUP", at + 1))
        times.append(sim.arrival(at));
    return times;
}

} // namespace

// Each test maps a simulated tracker to a port, builds a window and clicks Command1. That click
// returns only when the read is over, so whatever has to happen or be noted during the read is set
// up before it.
class tst_Read : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void answeredOnThirdSetup();
    void neverAnswered();
    void stop_data();
    void stop();
    void answerWithoutReport();
    void writeDuringRead();
    void lineDrops();
    void outcomeStandsOnItsOwn();
    void reportInOnePieceRunsTheRules();
    void fullReportFillsEveryControl();
    void secondReadTakesTheSwitchesAsTheyAre();
    void serialTraceOfTheRun();

private:
    // heldByTest is the number of times the test itself holds the device open: 0 with the
    // simulator, 1 with a PtyTracker.
    void expectIdle(const MainWindow &window, bool writeEnabled, const QString &device,
                    int heldByTest = 0);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
};

// Runs before each test and each data row. Every window in this file is built on m_settings, so no
// read sees the settings or port map of an earlier one.
void tst_Read::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("DURUzuv.ini"));
    isolatePorts(m_settings);
}

// Checks the state that any read has to leave behind, whether it succeeded, failed or was stopped:
// the port released, the button back from "Stop" and usable. Only the state of the write button
// depends on the case.
void tst_Read::expectIdle(const MainWindow &window, bool writeEnabled, const QString &device,
                          int heldByTest)
{
    QCOMPARE(openHere(device), heldByTest);
    QCOMPARE(shown(window, "Command1"), QStringLiteral("Read Config"));
    QVERIFY(child(window, "Command1")->isEnabled());
    QCOMPARE(child(window, "Command2")->isEnabled(), writeEnabled);
}

void tst_Read::answeredOnThirdSetup()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3,
                      {"--answer-from", "3", "--set", "@01N0CALL:", "--set", "@075", "--set",
                       "@16145.8250", "--set", "@10Hello", "--set", "@141!}"}));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    clickOn(window, "Command1");

    QCOMPARE(window.status(), Connected + QStringLiteral("Read successfully(读取成功)"));
    sim.settle();
    QCOMPARE(sim.received(), QByteArray("@SETUP@SETUP@SETUP@SETUP@DISP"));
    QCOMPARE(shown(window, "Text1"), QStringLiteral("N0CALL"));
    QCOMPARE(shown(window, "Combo5"), QStringLiteral("10"));
    QCOMPARE(shown(window, "Combo3"), QStringLiteral("Smart+Manual"));
    QCOMPARE(shown(window, "Text3"), QStringLiteral("145.8250"));
    QCOMPARE(shown(window, "Text7"), QStringLiteral("Hello"));
    QCOMPARE(shown(window, "Combo6"), QStringLiteral("-16"));
    QCOMPARE(shown(window, "Combo4"), QStringLiteral("45"));
    QVERIFY(child<QCheckBox>(window, "Check4")->isChecked());
    QCOMPARE(shown(window, "Label17"), QStringLiteral("NORVO SIM 1.0"));
    expectIdle(window, true, sim.terminal());
}

void tst_Read::neverAnswered()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, {"--never-answer"}));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    // Created before the click, so that the list also holds the first message, which is shown
    // before the first try.
    Recorder messages([&] { return window.status(); });
    clickOn(window, "Command1");

    // In all 21 messages are expected: the opened port, tries 1 to 19, and try 20 with the failure
    // added. The plain text of try 20 must not appear by itself.
    QStringList expected{portOpen(QStringLiteral("COM3"))};
    for (int n = 1; n < 20; ++n)
        expected.append(progress(n));
    // The failure ends each language's line: a third line would not fit the display.
    expected.append(progress(20).replace(CrLf, QStringLiteral("连接失败") + CrLf) +
                    QStringLiteral("Connection fails"));
    QCOMPARE(messages.seen, expected);
    expectIdle(window, true, sim.terminal());

    sim.settle();
    QCOMPARE(sim.received(), QByteArray("@SETUP").repeated(20));
    // Twenty calls give nineteen pauses to check. At i = 1 the pause before the second call is
    // measured, hence the i + 1 in the message.
    const QList<qint64> times = setupArrivals(sim);
    Simulator::PauseCheck pauses;
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(pauses.shows(times[i] - times[i - 1], 500),
                 qPrintable(QStringLiteral("try %1 came %2 us after the one before")
                                .arg(i + 1)
                                .arg(times[i] - times[i - 1])));
}

void tst_Read::stop_data()
{
    // The rows stop the read at different stages. After a stop in the handshake the write button
    // stays disabled; once the tracker has answered, the read ends with it enabled.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("stopWhen");
    // Everything the tracker may have received by the end, so a call sent after the stop fails the
    // comparison.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("statusAfter"); // empty: not checked
    QTest::addColumn<bool>("writeEnabled");

    // The Stop says so; the read finds the port closed after its wait and ends; no "@SETUP"
    // follows.
    QTest::newRow("handshake") << QStringList{"--never-answer"} << progress(2)
                               << QByteArray("@SETUP@SETUP")
                               << QStringLiteral("读取已停止") + CrLf +
                                      QStringLiteral("Read stopped")
                               << false;
    // The final wait runs out and the read cleans up.
    QTest::newRow("final wait") << QStringList{} << Connected << QByteArray("@SETUP@SETUP@DISP")
                                << QString() << true;
}

void tst_Read::stop()
{
    QFETCH(QStringList, options);
    QFETCH(QString, stopWhen);
    QFETCH(QByteArray, sent);
    QFETCH(QString, statusAfter);
    QFETCH(bool, writeEnabled);

    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, options));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    // Taken inside the second click's handler, while the read begun by the first click is still
    // waiting. Checked after that click returned, it would not show whether Stop itself closed the
    // port.
    bool closedAtOnce = false;
    When stopper([&] { return window.status() == stopWhen; },
                 [&] {
                     clickOn(window, "Command1");
                     closedAtOnce = openHere(sim.terminal()) == 0 &&
                                    shown(window, "Command1") == QStringLiteral("Read Config");
                 });
    // This click starts the read; the one in the handler above reaches the same button while it
    // says "Stop".
    clickOn(window, "Command1");

    // Tells a stop that was never tried, because the awaited status did not appear, from one that
    // left the port open.
    QVERIFY(stopper.done);
    QVERIFY(closedAtOnce);
    if (!statusAfter.isEmpty())
        QCOMPARE(window.status(), statusAfter);
    expectIdle(window, writeEnabled, sim.terminal());
    // Longer than the pause of 500 that neverAnswered() checks between two calls, so another
    // "@SETUP" would have arrived by now.
    QTest::qWait(600);
    sim.settle();
    QCOMPARE(sim.received(), sent);
}

void tst_Read::answerWithoutReport()
{
    PtyTracker tracker;
    QVERIFY(tracker.open());
    // The tracker answers the calls but has an empty report to give, so the connection succeeds
    // and the read itself fails.
    tracker.answer({});
    mapPort(m_settings, 4, tracker.path());
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM4"));

    clickOn(window, "Command1");

    QCOMPARE(window.status(), Connected + QStringLiteral("Read fails(读取失败)"));
    QCOMPARE(tracker.received, QByteArray("@SETUP@SETUP@DISP"));
    // The 1 stands for the tracker's own hold on the device; a higher count would mean that the
    // window had not closed its port.
    expectIdle(window, true, tracker.path(), 1);
}

void tst_Read::writeDuringRead()
{
    Simulator sim;
    // Two unanswered calls make sure that the status reaches progress(2), at which the handler
    // below steps in.
    QVERIFY(sim.start(m_settings, 3, {"--answer-from", "3"}));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    // Both values are noted inside the handler, because the running read soon replaces the refusal
    // in the display and closes the port at its end.
    QString refusal;
    bool readGoesOn = false;
    When meddler([&] { return window.status() == progress(2); },
                 [&] {
                     // "Load Default" enables "Write Config" even while the read runs.
                     clickOn(window, "Command0");
                     // Clicked after Command0 has enabled the button, so the refusal has to come
                     // from the program and not from a disabled button.
                     clickOn(window, "Command2");
                     refusal = window.status();
                     readGoesOn = openHere(sim.terminal()) == 1 &&
                                  shown(window, "Command1") == QStringLiteral("Stop");
                 });
    clickOn(window, "Command1");

    QVERIFY(meddler.done);
    QCOMPARE(refusal, QStringLiteral("正在读写设备，请稍候！") + CrLf +
                          QStringLiteral("A read or write is running, please wait !"));
    QVERIFY(readGoesOn);
    QCOMPARE(window.status(), Connected + QStringLiteral("Read successfully(读取成功)"));
    sim.settle();
    // These are the same bytes as in answeredOnThirdSetup(), so the refused write has put nothing
    // on the line.
    QCOMPARE(sim.received(), QByteArray("@SETUP@SETUP@SETUP@SETUP@DISP"));
}

void tst_Read::lineDrops()
{
    Simulator sim;
    // Gone on the second "@SETUP".
    QVERIFY(sim.start(m_settings, 3, {"--never-answer", "--hangup-after", "2"}));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    Recorder messages([&] { return window.status(); });
    clickOn(window, "Command1");

    // The failure stays in the display; the read does not go on trying.
    const QStringList lines = window.status().split(CrLf);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].startsWith(QStringLiteral("ComPort COM3 (") + sim.terminal() +
                                 QStringLiteral(") failed and was closed")),
             qPrintable(lines[1]));
    // The line goes at the second call. A message for a third try is let through, but a fourth
    // would mean that the read went on over a dead port.
    QVERIFY(!messages.seen.contains(progress(4)));
    expectIdle(window, true, sim.terminal());
}

void tst_Read::reportInOnePieceRunsTheRules()
{
    PtyTracker tracker;
    QVERIFY(tracker.open());
    // Byte by byte, line 15 first unchecks the box (its state is not there yet, and the rule
    // applies "Smart" to the delay box) and then checks it again (the rule enables the delay
    // box). Arriving in one piece must not skip that.
    tracker.answer("07 4\r\n15 1!3035.00N/11417.00ErPHG1010\r\n");
    mapPort(m_settings, 4, tracker.path());
    MainWindow window(m_settings);
    child<QCheckBox>(window, "Check6")->setChecked(true);
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM4"));

    clickOn(window, "Command1");
    QCOMPARE(window.status(), Connected + QStringLiteral("Read successfully(读取成功)"));

    QCOMPARE(shown(window, "Combo3"), QStringLiteral("Smart"));
    QVERIFY(child<QCheckBox>(window, "Check6")->isChecked());
    // Shows that the rule ran last with the box checked. Had only the "Smart" rule been applied,
    // the delay box would have stayed disabled.
    QVERIFY(child(window, "Text10")->isEnabled());
    QVERIFY(!child(window, "Combo3")->isEnabled());
}

void tst_Read::fullReportFillsEveryControl()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3,
                      {"--version", "ASIM4 1.0", // locks the power-saving switch
                       "--set",     "@01BG7XYZ;",  "--set", "@027",
                       "--set",     "@033",        "--set", "@040",
                       "--set",     "@050",        "--set", "@06k\\",
                       "--set",     "@074",        "--set", "@080600",
                       "--set",     "@09Status",   "--set", "@10Comment",
                       "--set",     "@121",        "--set", "@131",
                       "--set",     "@141#}",      "--set", "@151!3100.00N/12100.00EjPHG2020",
                       "--set",     "@16438.5000", "--set", "@170"}));
    MainWindow window(m_settings);
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    clickOn(window, "Command1");
    QCOMPARE(window.status(), Connected + QStringLiteral("Read successfully(读取成功)"));

    const struct
    {
        const char *control;
        QString text;
    } texts[] = {
        {"Label17", "ASIM4 1.0"}, {"Text1", "BG7XYZ"},
        {"Combo5", "11"},         {"Combo2", "1000ms"},
        {"Combo1", "Non"},        {"Text4", "k"},
        {"Combo7", "\\"},         {"Combo3", "Smart"},
        {"Text10", "0600"},       {"Text6", "Status"},
        {"Text7", "Comment"},     {"Combo6", "-45"},
        {"Combo4", "45"},         {"Text2", "!3100.00N/12100.00EjPHG2020"},
        {"Text3", "438.5000"},
    };
    for (const auto &expected : texts)
        QCOMPARE(shown(window, expected.control), expected.text);
    QVERIFY(child<QRadioButton>(window, "Option2_2")->isChecked());
    QVERIFY(!child<QRadioButton>(window, "Option2_0")->isChecked());
    QVERIFY(!child<QRadioButton>(window, "Option2_1")->isChecked());
    // The virtual-GPS rule ran when line 15 checked its box.
    QVERIFY(!child(window, "Combo3")->isEnabled());
    QVERIFY(child(window, "Text10")->isEnabled());
    const struct
    {
        const char *box;
        Qt::CheckState state;
    } checks[] = {
        {"Check1", Qt::Unchecked}, {"Check2", Qt::Checked}, {"Check5", Qt::PartiallyChecked},
        {"Check4", Qt::Checked},   {"Check6", Qt::Checked}, {"Check3", Qt::Unchecked},
    };
    for (const auto &expected : checks)
        QCOMPARE(child<QCheckBox>(window, expected.box)->checkState(), expected.state);
    // The virtual-GPS rule also disables this box, as the next-to-last test shows, so it is the
    // third state above that proves the lock.
    QVERIFY(!child(window, "Check5")->isEnabled());
}

void tst_Read::outcomeStandsOnItsOwn()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    // "Load Default" in the second the read waits for the report.
    When loader([&] { return window.status() == Connected; }, [&] { clickOn(window, "Command0"); });
    clickOn(window, "Command1");

    QVERIFY(loader.done);
    // Compared as a whole, because both lines have to be there whatever the click during the wait
    // left in the display.
    QCOMPARE(window.status(), Connected + QStringLiteral("Read successfully(读取成功)"));
}

// A second read must show what the tracker says, also for a switch the virtual-GPS rule greyed
// out after the first one; only the model's lock keeps a switch as it is.
void tst_Read::secondReadTakesTheSwitchesAsTheyAre()
{
    Simulator sim;
    QVERIFY(
        sim.start(m_settings, 3, {"--set", "@151!3100.00N/12100.00EjPHG2020", "--set", "@131"}));
    MainWindow window(m_settings);
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));
    clickOn(window, "Command1");
    QCOMPARE(child<QCheckBox>(window, "Check5")->checkState(), Qt::Checked);
    // Disabled by the rule while still checked: this is the state in which a second read could
    // wrongly pass the switch over.
    QVERIFY(!child(window, "Check5")->isEnabled());

    // Both simulators use port 3, so the first is stopped before the second takes its place. The
    // window stays the same and carries the state of the first read into the second.
    sim.stop();
    Simulator changed;
    QVERIFY(changed.start(m_settings, 3,
                          {"--set", "@151!3100.00N/12100.00EjPHG2020", "--set", "@130"}));
    clickOn(window, "Command1");
    QCOMPARE(window.status(), Connected + QStringLiteral("Read successfully(读取成功)"));
    QCOMPARE(child<QCheckBox>(window, "Check5")->checkState(), Qt::Unchecked);
}

// "Save serial trace…": every port event of the run so far, the read's bytes each way in order.
void tst_Read::serialTraceOfTheRun()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, {"--answer-from", "2"}));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));
    clickOn(window, "Command1");
    QCOMPARE(window.status(), Connected + QStringLiteral("Read successfully(读取成功)"));
    sim.settle();

    QAction *save = nullptr;
    for (QAction *action : child(window, "Command9")->actions()) {
        if (action->text() == QStringLiteral("Save serial trace…"))
            save = action;
    }
    QVERIFY(save);
    QVERIFY(window.actions().contains(save));

    // The port list's tries are port events too.
    window.ScanPorts();
    const QString path = m_dir->filePath(QStringLiteral("trace.txt"));
    QVERIFY(window.saveSerialTrace(path));
    QCOMPARE(window.status(), QStringLiteral("串口记录已保存到 ") + path + CrLf +
                                  QStringLiteral("Serial trace saved to ") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Leaves out the empty piece after the last line break, which would otherwise count as a line.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.first().startsWith(QStringLiteral("# Norvo CONFIG serial trace")));
    // What made it: the program and its version, the window, the system.
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("# Norvo CONFIG ")) &&
                 lines.at(1).endsWith(QStringLiteral(", run as: the window")),
             qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).startsWith(QStringLiteral("# system: ")), qPrintable(lines.at(2)));
    // Drops the two lines just checked. The heading stays at index 0, and index 1 is now the first
    // port event.
    lines.remove(1, 2);
    // The read first: its open, the bytes each way, its close.
    const QString open = QStringLiteral("open    COM3 (") + sim.terminal() +
                         QStringLiteral(") 9600,n,8,1, flow control none, at ");
    const QString close = QStringLiteral("close   COM3 (") + sim.terminal() + u')';
    // An event line starts with nine characters for the time and a blank, so its name begins at
    // index 10. In "        0 fail    COM1", the time is 0 and the name fills the eight characters
    // from there.
    QVERIFY2(lines.at(1).mid(10).startsWith(open), qPrintable(lines.at(1)));
    QByteArray sent;
    QByteArray received;
    // Starts after the open and stops at the first close of the same port. If no close comes, i
    // reaches the end of the list, which the check after the loop reports.
    qsizetype i = 2;
    for (; i < lines.size() && lines[i].mid(10) != close; ++i) {
        const QString event = lines[i].mid(10, 8).trimmed();
        QVERIFY2(event == QStringLiteral("send") || event == QStringLiteral("recv") ||
                     event == QStringLiteral("drop"),
                 qPrintable(lines[i]));
        // The bytes stand in hex in the line's last pair of brackets: the part after the last "["
        // is taken and the closing "]" cut off. Bytes of a "drop" line are counted as received,
        // since the tracker did send them.
        const QByteArray bytes =
            QByteArray::fromHex(lines[i].section(u'[', -1).chopped(1).toLatin1());
        (event == QStringLiteral("send") ? sent : received) += bytes;
        // Times count from the open and never run backwards.
        QVERIFY(lines[i].left(9).trimmed().toLongLong() >=
                lines[i - 1].left(9).trimmed().toLongLong());
    }
    QVERIFY(i < lines.size());
    // Then the port list's tries: a port without its device, and the simulator's opened and
    // closed again.
    const QStringList scan = lines.mid(i + 1);
    QVERIFY(scan.contains(QStringLiteral("        0 fail    COM1 (/nonexistent/norvo-tty1): no "
                                         "such device")));
    QVERIFY(std::any_of(scan.begin(), scan.end(),
                        [&](const QString &line) { return line.endsWith(close); }));
    // Compares the two ends of the line: what the trace says was sent has to match, byte for byte,
    // what the simulator got.
    QCOMPARE(sent, sim.received());
    // The second and the third call are answered.
    QVERIFY(received.startsWith("SETUP\r\nSETUP\r\n00 NORVO SIM 1.0\r\n"));
    QVERIFY(received.endsWith("17 1\r\n"));

    // The folder does not exist, so saving has to return false and say so in the display.
    QVERIFY(!window.saveSerialTrace(m_dir->filePath(QStringLiteral("missing/trace.txt"))));
    QVERIFY(window.status().contains(QStringLiteral("Cannot save the serial trace")));
}

QTEST_MAIN(tst_Read)
#include "tst_read.moc"
