// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/inifile.h"
#include "link/portnames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how port names are corrected, read as numbers, turned into device names and listed for a
// scan. Qt Test calls each _data method first and then runs the method of the same name once per
// row, so a new case is a new row. The platform decides the second half: elsewhere than on Windows
// a number leads to a /dev path that the ini file's port map may replace, while on Windows it
// leads to a COM name whatever that map says. Tests share no state; those that need an ini file
// write one in their own temporary directory.
class TestPortNames : public QObject
{
    Q_OBJECT

private slots:
    // The first three characters decide: with a capital COM the text is kept whole, otherwise it
    // becomes COM1. The typed number is lost in that case, so com3 gives COM1 and not COM3.
    void rule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("COM3") << "COM3"
                              << "COM3";
        QTest::newRow("small letters") << "com3"
                                       << "COM1";
        QTest::newRow("empty") << ""
                               << "COM1";
        QTest::newRow("shorter than three") << "CO"
                                            << "COM1";
        QTest::newRow("mixed case") << "Com3"
                                    << "COM1";
        // number() finds nothing in this name, so a name that passed the rule may still lack a
        // usable number.
        QTest::newRow("only the prefix is checked") << "COMX"
                                                    << "COMX";
        QTest::newRow("COM alone") << "COM"
                                   << "COM";
        QTest::newRow("leading blank") << " COM3"
                                       << "COM1";
    }
    void rule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(PortNames::applyRule(typed), stored);
    }

    void number_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected"); // -1: no number
        QTest::newRow("COM3") << "COM3" << 3;
        QTest::newRow("COM10") << "COM10" << 10;
        QTest::newRow("leading zero") << "COM03" << 3;
        QTest::newRow("blanks around") << "COM 7 " << 7;
        QTest::newRow("largest 16-bit") << "COM32767" << 32767;
        // 32767 is the top of a signed 16-bit integer; one more must give no number, not a wrapped
        // one.
        QTest::newRow("beyond 16 bits") << "COM32768" << -1;
        QTest::newRow("far beyond") << "COM99999999999999" << -1;
        QTest::newRow("COMX") << "COMX" << -1;
        QTest::newRow("COM alone") << "COM" << -1;
        QTest::newRow("sign") << "COM-3" << -1;
        QTest::newRow("plus") << "COM+3" << -1;
        QTest::newRow("fraction") << "COM3.5" << -1;
        QTest::newRow("trailing letters") << "COM3a" << -1;
        QTest::newRow("blank inside") << "COM1 2" << -1;
    }
    void number()
    {
        QFETCH(QString, name);
        QFETCH(int, expected);
        // -1 can stand for an empty result because signed names are refused, so no real number is
        // negative.
        QCOMPARE(PortNames::number(name).value_or(-1), expected);
    }

#ifndef Q_OS_WIN
    void defaultMap_data()
    {
        // Three runs of names follow each other, 1-8, 9-12 and 13-16, each counting from 0, so 12
        // is 12 - 9 = 3 in the ttyACM run.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("device");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("1") << 1 << "/dev/ttyUSB0";
        QTest::newRow("8") << 8 << "/dev/ttyUSB7";
        QTest::newRow("9") << 9 << "/dev/ttyACM0";
        QTest::newRow("12") << 12 << "/dev/ttyACM3";
        QTest::newRow("13") << 13 << "/dev/ttyS0";
        QTest::newRow("16") << 16 << "/dev/ttyS3";
        QTest::newRow("17") << 17 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void defaultMap()
    {
        QFETCH(int, n);
        QFETCH(QString, device);
        QCOMPARE(PortNames::device(n, nullptr), device);
    }

    void portMapOverrides_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("device");
        QTest::newRow("mapped, key in small letters") << 3 << "/dev/pts/7";
        QTest::newRow("mapped beyond 16") << 20 << "/dev/pts/8";
        QTest::newRow("empty value keeps the default") << 1 << "/dev/ttyUSB0";
        QTest::newRow("unmapped") << 2 << "/dev/ttyUSB1";
    }
    void portMapOverrides()
    {
        QFETCH(int, n);
        QFETCH(QString, device);
        QTemporaryDir dir;
        QFile file(dir.filePath("DURUzuv.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Section and key match in any case and with blanks around the equals sign; COM1 has an
        // empty value and falls back to the built-in name.
        file.write("[DURUzuv]\npar5=COM3\n[portmap]\ncom3=/dev/pts/7\nCom20 = /dev/pts/8\nCOM1=\n");
        file.close();
        const IniFile settings(file.fileName());
        QCOMPARE(PortNames::device(n, &settings), device);
    }

    void scanTriesTheBuiltInPorts()
    {
        QList<int> expected;
        for (int n = 1; n <= 16; ++n)
            expected.append(n);
        QCOMPARE(PortNames::scanned(), expected);
        QVERIFY(!PortNames::namesAreDevices());
    }
#else
    void windowsNames()
    {
        QCOMPARE(PortNames::device(3, nullptr), QString("COM3"));
        QCOMPARE(PortNames::device(0, nullptr), QString());
        QVERIFY(PortNames::namesAreDevices());
    }

    // A port map carried over from a Linux machine changes nothing: Windows names its own ports.
    // The scan tries COM1-COM16 and then any higher port Windows reports, each once, in order.
    void windowsIgnoresPortMap()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("DURUzuv.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[PortMap]\r\nCOM3=/dev/ttyUSB0\r\nCOM20=\\\\.\\COM7\r\n");
        file.close();
        const IniFile settings(file.fileName());
        QCOMPARE(PortNames::device(3, &settings), QString("COM3"));
        QCOMPARE(PortNames::device(20, &settings), QString("COM20"));

        const QList<int> ports = PortNames::scanned();
        // The machine running the test may report ports above 16, so the exact size is open.
        QVERIFY(ports.size() >= 16);
        for (int n = 1; n <= 16; ++n)
            QCOMPARE(ports.at(n - 1), n);
        // Strictly rising numbers also rule out duplicates.
        for (qsizetype i = 1; i < ports.size(); ++i)
            QVERIFY(ports.at(i - 1) < ports.at(i));
    }
#endif
};

QTEST_GUILESS_MAIN(TestPortNames)
#include "tst_portnames.moc"
