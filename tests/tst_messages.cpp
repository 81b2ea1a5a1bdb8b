// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serialcontrol.h"
#include "ptypair.h"
#include "session/messages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// What a user reads when a port cannot be opened: each line in its own language, the port and
// its device once, and what stands in the way named so that the user can act.
class tst_Messages : public QObject
{
    Q_OBJECT

private slots:
    void portProblems_data();
    void portProblems();
};

void tst_Messages::portProblems_data()
{
    QTest::addColumn<QString>("device"); // a kind of device, made up below
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("device that is no terminal")
        << "/dev/null" << u"不是串口"_s << "it is not a serial port";
    QTest::newRow("regular file") << "file" << u"不是串口"_s << "it is not a serial port";
    QTest::newRow("FIFO") << "fifo" << u"不是串口"_s << "it is not a serial port";
    QTest::newRow("locked by a running process") << "locked" << u"锁定"_s << " holds it: ";
    QTest::newRow("stale lock that stays") << "stale" << u"已失效"_s << "stale lock: sudo rm ";
}

void tst_Messages::portProblems()
{
    QFETCH(QString, device);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    const QString kind = device;
    QTemporaryDir dir;
    PtyPair pty;
    QProcess owner;
    qint64 pid = 0;
    QString lockFile;
    SerialControl port;
    if (kind == "file") {
        device = dir.filePath("ttyFILE");
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == "fifo") {
        device = dir.filePath("ttyFIFO");
        QCOMPARE(::mkfifo(QFile::encodeName(device).constData(), 0600), 0);
    } else if (kind == "locked" || kind == "stale") {
        if (kind == "stale" && ::geteuid() == 0)
            QSKIP("root removes any file");
        device = pty.path();
        owner.start("sleep", {"30"});
        QVERIFY(owner.waitForStarted());
        pid = owner.processId();
        if (kind == "stale") {
            owner.kill();
            owner.waitForFinished();
        }
        QString name = device.mid(5);
        lockFile = dir.filePath("LCK.." + name.replace('/', '_'));
        QFile lock(lockFile);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid).rightJustified(10, ' ') + '\n');
        lock.close();
        port.setLockDirectory(dir.path());
        // A stale lock stays where this user may not delete files.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    }
    port.setDeviceResolver([device](int) { return device; });
    port.setCommPort(20);
    const bool opened = port.open();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    owner.kill();
    owner.waitForFinished();
    QVERIFY(!opened);

    const QString text = Messages::portProblem("COM20", device, Messages::reasonFor(port));
    const QStringList lines = text.split(Messages::CrLf);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(chinese), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(english), qPrintable(lines[1]));
    QVERIFY2(!lines[0].contains(english), qPrintable(lines[0]));
    QCOMPARE(lines[1].count("cannot be opened"), 1);
    // The lock file's path is named where the display has room for it.
    if (!lockFile.isEmpty())
        QVERIFY2(lines[1].contains(lockFile), qPrintable(lines[1]));
    for (const QString &line : lines) {
        QCOMPARE(line.count("COM20"), 1);
        QCOMPARE(line.count(device), 1);
        if (kind == "locked")
            QVERIFY2(line.contains(QString::number(pid)), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(tst_Messages)
#include "tst_messages.moc"
