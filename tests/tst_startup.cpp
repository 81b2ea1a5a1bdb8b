// The settings file, START and the start-up port scan, on the real window offscreen.
#include "simfixture.h"
#include "ui/mainwindow.h"

#include <QtTest>

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Section = QStringLiteral("DURUzuv");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void writeReadConfigSettings(MainWindow &window, const QString &port)
{
    window.WriteCommSet(port, QStringLiteral("9600"), QStringLiteral("1"), QStringLiteral("n"),
                        QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("2048"),
                        QStringLiteral("2048"));
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newFileHoldsNineLines();
    void existingFileKeepsItsOtherLines();
    void startOnCom10();
    void startFails_data();
    void startFails();
    void readWithPortThatDoesNotOpen();
    void scanListsThePortsThatOpen_data();
    void scanListsThePortsThatOpen();
    void scanSkipsAPortInUse();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
};

void tst_Startup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("DURUzuv.ini"));
    isolatePorts(m_settings);
}

void tst_Startup::newFileHoldsNineLines()
{
    MainWindow window(m_settings);
    QVERIFY(QFile::remove(m_settings));

    writeReadConfigSettings(window, QStringLiteral("COM3"));

#ifdef Q_OS_WIN
    const QByteArray end = "\r\n";
#else
    const QByteArray end = "\n";
#endif
    const QByteArray expected = "[DURUzuv]" + end + "par5=COM3" + end + "par4=9600" + end +
                                "par1=1" + end + "par3=n" + end + "par2=8" + end + "par0=0" + end +
                                "InBuff=2048" + end + "OutBuff=2048" + end;
    QCOMPARE(readAll(m_settings), expected);
}

void tst_Startup::existingFileKeepsItsOtherLines()
{
    MainWindow window(m_settings);
    // Hand-edited: other sections and lines, other key order and case, CR LF line ends.
    const QByteArray before = "; kept as it is\r\n"
                              "[Other]\r\n"
                              "par5=COM8\r\n"
                              "\r\n"
                              "[durUZUV]\r\n"
                              "OutBuff=512\r\n"
                              "PAR5=COM12\r\n"
                              "note=left alone\r\n"
                              "par4=4800\r\n"
                              "par1=2\r\n"
                              "par3=e\r\n"
                              "par2=7\r\n"
                              "par0=2\r\n"
                              "inbuff=x\r\n"
                              "[PortMap]\r\n"
                              "COM1=/nonexistent/a\r\n";
    writeAll(m_settings, before);

    writeReadConfigSettings(window, QStringLiteral("COM3"));

    QByteArray expected = before;
    expected.replace("OutBuff=512", "OutBuff=2048")
        .replace("PAR5=COM12", "PAR5=COM3")
        .replace("par4=4800", "par4=9600")
        .replace("par1=2", "par1=1")
        .replace("par3=e", "par3=n")
        .replace("par2=7", "par2=8")
        .replace("par0=2", "par0=0")
        .replace("inbuff=x", "inbuff=2048");
    QCOMPARE(readAll(m_settings), expected);
    QCOMPARE(window.ReadINI(QStringLiteral("durUZUV"), QStringLiteral("Par5"), m_settings),
             QStringLiteral("COM3"));
}

void tst_Startup::startOnCom10()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 10));
    MainWindow window(m_settings);
    writeReadConfigSettings(window, QStringLiteral("COM10"));
    // Never read: the line settings stay 9600,n,8,1 whatever these say.
    window.WriteINI(Section, QStringLiteral("par4"), QStringLiteral("300"), m_settings);
    window.WriteINI(Section, QStringLiteral("par3"), QStringLiteral("e"), m_settings);

    QVERIFY(window.START());

    QVERIFY(window.MSComm1.isOpen());
    QCOMPARE(window.MSComm1.commPort(), 10);
    QCOMPARE(window.MSComm1.devicePath(), sim.terminal());
    QCOMPARE(window.status(), QStringLiteral("串口COM10已经打开,正在连接......") + CrLf +
                                  QStringLiteral("ComPortCOM10 is Open , Connecting....."));
    window.MSComm1.close();
}

void tst_Startup::startFails_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("named"); // in both lines of the message

    QTest::newRow("no such device") << "par5"
                                    << "COM5" << QStringList{"COM5", "/nonexistent/norvo-tty5"};
    QTest::newRow("par0 not a number") << "par0"
                                       << "none" << QStringList{"COM3", "par0"};
    QTest::newRow("InBuff not a number") << "InBuff"
                                         << "big" << QStringList{"COM3", "InBuff"};
    QTest::newRow("OutBuff beyond 16 bits") << "OutBuff"
                                            << "65536" << QStringList{"COM3", "OutBuff"};
    QTest::newRow("par5 without a number") << "par5"
                                           << "COMX" << QStringList{"COMX"};
    QTest::newRow("empty port name") << "par5"
                                     << "" << QStringList{};
}

void tst_Startup::startFails()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, named);

    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    MainWindow window(m_settings);
    writeReadConfigSettings(window, QStringLiteral("COM3"));
    window.WriteINI(Section, key, value, m_settings);

    QVERIFY(!window.START());

    QVERIFY(!window.MSComm1.isOpen());
    const QStringList lines = window.status().split(CrLf);
    QCOMPARE(lines.size(), 2);
    for (const QString &name : named) {
        QVERIFY2(lines[0].contains(name), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(name), qPrintable(lines[1]));
    }
    QVERIFY2(lines[1].contains(QStringLiteral("cannot be opened")), qPrintable(lines[1]));
}

void tst_Startup::readWithPortThatDoesNotOpen()
{
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM5"));

    clickOn(window, "Command1");

    QVERIFY(window.status().contains(QStringLiteral("no such device")));
    QVERIFY(!window.MSComm1.isOpen());
    QCOMPARE(shown(window, "Command1"), QStringLiteral("Read Config"));
    QVERIFY(child(window, "Command1")->isEnabled());
    QVERIFY(child(window, "Command2")->isEnabled());
    QCOMPARE(window.ReadINI(Section, QStringLiteral("par5"), m_settings), QStringLiteral("COM5"));
}

void tst_Startup::scanListsThePortsThatOpen_data()
{
    QTest::addColumn<QList<int>>("mapped"); // to the simulator's terminal
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("listed");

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
    QVERIFY(sim.start(m_settings, 20));
    for (int n : mapped)
        mapPort(m_settings, n, sim.terminal());
    if (!remembered.isEmpty())
        IniFile(m_settings).write(Section, QStringLiteral("par5"), remembered);

    MainWindow window(m_settings);

    auto *chooser = child<QComboBox>(window, "CmbCommPort");
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i) {
        items << chooser->itemText(i);
        QCOMPARE(chooser->itemData(i, Qt::ToolTipRole).toString(), sim.terminal());
    }
    QCOMPARE(items, listed);
    QCOMPARE(chooser->currentText(), remembered);
    QCOMPARE(chooser->currentIndex(), -1);
    QVERIFY(!window.MSComm1.isOpen());
}

void tst_Startup::scanSkipsAPortInUse()
{
    Simulator free;
    QVERIFY(free.start(m_settings, 1));
    Simulator held;
    QVERIFY(held.start(m_settings, 2));
    SerialControl otherProgram;
    otherProgram.setDeviceResolver([&](int) { return held.terminal(); });
    QVERIFY(otherProgram.open());

    MainWindow window(m_settings);

    auto *chooser = child<QComboBox>(window, "CmbCommPort");
    QCOMPARE(chooser->count(), 1);
    QCOMPARE(chooser->itemText(0), QStringLiteral("COM1"));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
