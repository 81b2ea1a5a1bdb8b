// The receive path of the real window, fed through a real pseudo-terminal.
#include "link/lineassembly.h"
#include "simfixture.h"
#include "ui/mainwindow.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QtTest>

class tst_ReceivePath : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void assembly_data();
    void assembly();
    void eventThatIsNotData();
    void lineShowsAsItComes();
    void virtualGpsLineFlipsTheBoxWithinOneEvent();
    void reportFromSimulatorFillsTheWindow();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
};

void tst_ReceivePath::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("DURUzuv.ini"));
    isolatePorts(m_settings);
}

void tst_ReceivePath::assembly_data()
{
    QTest::addColumn<QList<QByteArray>>("events"); // each sent on its own, taken on its own
    QTest::addColumn<QString>("lineBuffer");
    QTest::addColumn<int>("connected");
    QTest::addColumn<int>("ack");

    const QByteArray long3000(3000, 'A');
    QTest::newRow("a line split over three events")
        << QList<QByteArray>{"01 BG", "7XY", "Z;"} << "01 BG7XYZ;" << 0 << 0;
    QTest::newRow("SE split over two events")
        << QList<QByteArray>{"S", "ETUP"} << "SETUP" << 1 << 0;
    QTest::newRow("CR alone does not end a line")
        << QList<QByteArray>{"XY\r", "SETUP\r\n"} << "" << 0 << 0;
    QTest::newRow("LF alone ends a line") << QList<QByteArray>{"XY\n", "SE"} << "SE" << 1 << 0;
    QTest::newRow("OK then CR LF") << QList<QByteArray>{"OK\r\n"} << "" << 0 << 1;
    QTest::newRow("OK in mid-line starts a new line")
        << QList<QByteArray>{"OKSE"} << "SE" << 1 << 1;
    QTest::newRow("lower case and mixed case set nothing")
        << QList<QByteArray>{"se\r\n", "ok\r\n", "Se\r\n", "oK"} << "oK" << 0 << 0;
    QTest::newRow("an empty line") << QList<QByteArray>{"\n"} << "" << 0 << 0;
    QTest::newRow("bytes above 127, one character each")
        << QList<QByteArray>{"10 \xe9t\xff"} << QStringLiteral("10 \u00e9t\u00ff") << 0 << 0;
    QTest::newRow("a line stops growing at its bound")
        << QList<QByteArray>{long3000} << QString(LineAssembly::MaxLineLength, u'A') << 0 << 0;
    QTest::newRow("the line after an overlong one")
        << QList<QByteArray>{long3000, "\nSE"} << "SE" << 1 << 0;
}

void tst_ReceivePath::assembly()
{
    QFETCH(QList<QByteArray>, events);
    QFETCH(QString, lineBuffer);
    QFETCH(int, connected);
    QFETCH(int, ack);

    PtyTracker tracker;
    QVERIFY(tracker.open());
    mapPort(m_settings, 4, tracker.path());
    MainWindow window(m_settings);
    window.MSComm1.setCommPort(4);
    QVERIFY(window.MSComm1.open());
    qsizetype taken = 0;
    // Connected after the window's own handler, so it sees each event after the window did.
    connect(&window.MSComm1, &SerialControl::commEvent, this,
            [&](int) { taken += window.ReceivedBytes.size(); });

    qsizetype sent = 0;
    for (const QByteArray &event : events) {
        tracker.send(event);
        sent += event.size();
        QTRY_COMPARE(taken, sent);
    }

    QCOMPARE(window.ReceivedLast, int(window.ReceivedBytes.size()) - 1);
    QCOMPARE(window.LineBuffer, lineBuffer);
    QCOMPARE(int(window.ConnectedFlag), connected);
    QCOMPARE(int(window.AckFlag), ack);
    window.MSComm1.close();
}

void tst_ReceivePath::eventThatIsNotData()
{
    PtyTracker tracker;
    QVERIFY(tracker.open());
    mapPort(m_settings, 4, tracker.path());
    MainWindow window(m_settings);
    window.MSComm1.setCommPort(4);
    QVERIFY(window.MSComm1.open());
    window.LineBuffer = QStringLiteral("0");

    tracker.send("SE");
    emit window.MSComm1.commEvent(3);

    QCOMPARE(window.LineBuffer, QStringLiteral("0"));
    QVERIFY(window.ReceivedBytes.isEmpty());
    // The bytes were left for the data event.
    QTRY_COMPARE(window.LineBuffer, QStringLiteral("0SE"));
    window.MSComm1.close();
}

void tst_ReceivePath::lineShowsAsItComes()
{
    PtyTracker tracker;
    QVERIFY(tracker.open());
    mapPort(m_settings, 4, tracker.path());
    MainWindow window(m_settings);
    window.MSComm1.setCommPort(4);
    QVERIFY(window.MSComm1.open());

    tracker.send("10 Hel");
    QTRY_COMPARE(shown(window, "Text7"), QStringLiteral("Hel"));
    tracker.send("lo there\r");
    QTRY_COMPARE(shown(window, "Text7"), QStringLiteral("Hello there"));
    tracker.send("\n16 144.8");
    QTRY_COMPARE(shown(window, "Text3"), QStringLiteral("144.8"));
    QCOMPARE(shown(window, "Text7"), QStringLiteral("Hello there"));
    window.MSComm1.close();
}

void tst_ReceivePath::virtualGpsLineFlipsTheBoxWithinOneEvent()
{
    PtyTracker tracker;
    QVERIFY(tracker.open());
    mapPort(m_settings, 4, tracker.path());
    MainWindow window(m_settings);
    child<QCheckBox>(window, "Check6")->setChecked(true);
    window.MSComm1.setCommPort(4);
    QVERIFY(window.MSComm1.open());

    // Byte by byte, line 15 first unchecks the box (its state is not there yet, and the rule
    // applies "Smart" to the delay box) and then checks it again (the rule enables the delay
    // box). Arriving in one piece must not skip that.
    tracker.send("07 4\r\n15 1!3035.00N/11417.00ErPHG1010\r\n");
    QTRY_VERIFY(window.LineBuffer.isEmpty() && window.ReceivedBytes.endsWith('\n'));

    QCOMPARE(shown(window, "Combo3"), QStringLiteral("Smart"));
    QVERIFY(child<QCheckBox>(window, "Check6")->isChecked());
    QVERIFY(child(window, "Text10")->isEnabled());
    QVERIFY(!child(window, "Combo3")->isEnabled());
    window.MSComm1.close();
}

void tst_ReceivePath::reportFromSimulatorFillsTheWindow()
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
    window.MSComm1.setCommPort(3);
    QVERIFY(window.MSComm1.open());
    int lines = 0;
    connect(&window.MSComm1, &SerialControl::commEvent, this,
            [&](int) { lines += int(window.ReceivedBytes.count('\n')); });

    window.MSComm1.send(QStringLiteral("@DISP"));
    QTRY_COMPARE(lines, 17);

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
    QVERIFY(!child(window, "Check5")->isEnabled());
    window.MSComm1.close();
}

QTEST_MAIN(tst_ReceivePath)
#include "tst_receivepath.moc"
