// "Read Config" end to end: the real window, offscreen, against the tracker simulator.
#include "simfixture.h"
#include "ui/mainwindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Connected = QStringLiteral("Connection is successful(连接成功)") + CrLf;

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
    QList<qint64> times;
    const QByteArray all = sim.received();
    for (qsizetype at = all.indexOf("@SETUP"); at >= 0; at = all.indexOf("@SETUP", at + 1))
        times.append(sim.arrival(at));
    return times;
}

} // namespace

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

private:
    void expectIdle(const MainWindow &window, bool writeEnabled);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
};

void tst_Read::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("DURUzuv.ini"));
    isolatePorts(m_settings);
}

void tst_Read::expectIdle(const MainWindow &window, bool writeEnabled)
{
    QVERIFY(!window.MSComm1.isOpen());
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
    expectIdle(window, true);
    QCOMPARE(window.LineBuffer, QString());
}

void tst_Read::neverAnswered()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, {"--never-answer"}));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    Recorder messages([&] { return window.status(); });
    clickOn(window, "Command1");

    QStringList expected{portOpen(QStringLiteral("COM3"))};
    for (int n = 1; n < 20; ++n)
        expected.append(progress(n));
    expected.append(progress(20) + CrLf + QStringLiteral("Connection fails(连接失败)"));
    QCOMPARE(messages.seen, expected);
    QCOMPARE(window.ConnectTry, quint8(21));
    expectIdle(window, true);

    sim.settle();
    QCOMPARE(sim.received(), QByteArray("@SETUP").repeated(20));
    const QList<qint64> times = setupArrivals(sim);
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(Simulator::showsPause(times[i] - times[i - 1], 500),
                 qPrintable(QStringLiteral("try %1 came %2 us after the one before")
                                .arg(i + 1)
                                .arg(times[i] - times[i - 1])));
}

void tst_Read::stop_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("stopWhen");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("statusAfter"); // empty: not checked
    QTest::addColumn<bool>("writeEnabled");

    // The next try shows its message, finds the port closed and ends; no "@SETUP" follows.
    QTest::newRow("handshake") << QStringList{"--never-answer"} << progress(2)
                               << QByteArray("@SETUP@SETUP") << progress(3) << false;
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

    bool closedAtOnce = false;
    When stopper([&] { return window.status() == stopWhen; },
                 [&] {
                     clickOn(window, "Command1");
                     closedAtOnce = !window.MSComm1.isOpen() &&
                                    shown(window, "Command1") == QStringLiteral("Read Config");
                 });
    clickOn(window, "Command1");

    QVERIFY(stopper.done);
    QVERIFY(closedAtOnce);
    if (!statusAfter.isEmpty())
        QCOMPARE(window.status(), statusAfter);
    expectIdle(window, writeEnabled);
    QTest::qWait(600);
    sim.settle();
    QCOMPARE(sim.received(), sent);
}

void tst_Read::answerWithoutReport()
{
    PtyTracker tracker;
    QVERIFY(tracker.open());
    tracker.onReceive = [&](const QByteArray &bytes) {
        if (bytes.contains("@SETUP"))
            tracker.send("SETUP\r\n");
    };
    mapPort(m_settings, 4, tracker.path());
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM4"));

    clickOn(window, "Command1");

    QCOMPARE(window.status(), Connected + QStringLiteral("Read fails(读取失败)"));
    QCOMPARE(tracker.received, QByteArray("@SETUP@SETUP@DISP"));
    expectIdle(window, true);
}

void tst_Read::writeDuringRead()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, {"--answer-from", "3"}));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));

    QString refusal;
    bool readGoesOn = false;
    When meddler([&] { return window.status() == progress(2); },
                 [&] {
                     // "Load Default" enables "Write Config" even while the read runs.
                     clickOn(window, "Command0");
                     clickOn(window, "Command2");
                     refusal = window.status();
                     readGoesOn = window.MSComm1.isOpen() &&
                                  shown(window, "Command1") == QStringLiteral("Stop");
                 });
    clickOn(window, "Command1");

    QVERIFY(meddler.done);
    QCOMPARE(refusal, QStringLiteral("正在读写设备，请稍候！") + CrLf +
                          QStringLiteral("A read or write is running, please wait !"));
    QVERIFY(readGoesOn);
    QCOMPARE(window.status(), Connected + QStringLiteral("Read successfully(读取成功)"));
    sim.settle();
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

    clickOn(window, "Command1");

    // The failure stays in the display; the read does not go on trying.
    const QStringList lines = window.status().split(CrLf);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].startsWith(QStringLiteral("ComPort COM3 (") + sim.terminal() +
                                 QStringLiteral(") failed and was closed")),
             qPrintable(lines[1]));
    QVERIFY(window.ConnectTry < 4);
    expectIdle(window, true);
}

QTEST_MAIN(tst_Read)
#include "tst_read.moc"
