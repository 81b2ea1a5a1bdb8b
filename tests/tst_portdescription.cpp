// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portdescription.h"
#include "ptypair.h"

#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTest>

// Checks describePort from two sides: paths it can say nothing about must give an empty text, and
// real serial ports must give the text built from Qt's own port list. The first test makes its own
// file and pseudo-terminal, while the second depends on the hardware present and is skipped
// without any.
class TestPortDescription : public QObject
{
    Q_OBJECT

private slots:
    void nothingKnown_data()
    {
        QTest::addColumn<QString>("device");
        QTest::newRow("no path") << "";
        QTest::newRow("missing device") << "/nonexistent/ttyUSB9";
        QTest::newRow("not a tty") << "/dev/null";
        QTest::newRow("plain file") << "plain";
        QTest::newRow("pseudo-terminal") << "pty";
    }
    void nothingKnown()
    {
        QFETCH(QString, device);
        QTemporaryDir dir;
        PtyPair pty;
        // "plain" and "pty" are not paths but stand for devices that exist only while this test
        // runs, so they are replaced here.
        if (device == "plain") {
            device = dir.filePath(device);
            QFile file(device);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (device == "pty") {
            QVERIFY(pty.isValid());
            device = pty.path();
        }
        QCOMPARE(describePort(device), QString());
    }

    // The text is the one Qt's list of serial ports gives for the same device, "product (maker)",
    // whether the device is named by its node or by a stable link to it.
    void sameAsThePortList()
    {
        const auto ports = QSerialPortInfo::availablePorts();
        if (ports.isEmpty())
            QSKIP("this machine has no serial port");
        QTemporaryDir dir;
        for (const QSerialPortInfo &info : ports) {
            QString expected = info.description();
            const QString maker = info.manufacturer();
            // Product "Adapter" and maker "Maker" give "Adapter (Maker)". A product text that
            // already names the maker stays as it is, and a maker without a product stands alone.
            if (!maker.isEmpty() && !expected.contains(maker))
                expected = expected.isEmpty() ? maker : expected + " (" + maker + ")";
            const QString node = info.systemLocation();
            QCOMPARE(describePort(node), expected);
            const QString link = dir.filePath(info.portName());
            QVERIFY(QFile::link(node, link));
            QCOMPARE(describePort(link), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestPortDescription)
#include "tst_portdescription.moc"
