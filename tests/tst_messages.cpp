// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serialcontrol.h"
#include "ptypair.h"
#include "session/messages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// What a user reads when a port cannot be opened: each line in its own language, the port and
// its device once, and what stands in the way named so that the user can act.
class tst_Messages : public QObject
{
    Q_OBJECT

private slots:
    void portProblems_data();
    void portProblems();
    void permissionAdvice_data();
    void permissionAdvice();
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

// A user kept out of a device is told the group to join, or to log in again when the group file
// lists the user already; no group is named where joining it would not help. Played by a child
// process that becomes "nobody" (primary group nogroup in the user file) running without
// nogroup, as a user who has joined a group and not logged in again since.
void tst_Messages::permissionAdvice_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("owned");         // by the user kept out, else by root
    QTest::addColumn<bool>("supplementary"); // the device's group among the user's others
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("group to join")
        << "dialout" << 0660 << false << false << u"没有权限，请加入dialout组"_s
        << "permission denied; join the group dialout";
    QTest::newRow("group joined, not yet in effect")
        << "nogroup" << 0660 << false << false << u"没有权限，请重新登录"_s
        << "permission denied; log in again to use the group nogroup";
    QTest::newRow("group that may only read")
        << "dialout" << 0640 << false << false << u"没有权限"_s << "permission denied";
    QTest::newRow("group the user runs in, owner kept out")
        << "daemon" << 0060 << true << false << u"没有权限"_s << "permission denied";
    QTest::newRow("group among the user's others, owner kept out")
        << "dialout" << 0060 << true << true << u"没有权限"_s << "permission denied";
    QTest::newRow("root's group") << "root" << 0660 << false << false << u"没有权限"_s
                                  << "permission denied";
}

void tst_Messages::permissionAdvice()
{
    QFETCH(QString, group);
    QFETCH(int, mode);
    QFETCH(bool, owned);
    QFETCH(bool, supplementary);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    if (::geteuid() != 0)
        QSKIP("only root can play another user");
    // Each lookup reuses the system's one buffer: the numbers are taken before the next.
    const struct group *entry = ::getgrnam(qPrintable(group));
    const gid_t deviceGroup = entry ? entry->gr_gid : 0;
    const struct group *daemon = ::getgrnam("daemon");
    const gid_t childGroup = daemon ? daemon->gr_gid : 0;
    const struct passwd *nobody = ::getpwnam("nobody");
    const uid_t childUser = nobody ? nobody->pw_uid : 0;
    if (!entry || !daemon || !nobody)
        QSKIP("the system has not the users and groups this test plays");
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QByteArray device = QFile::encodeName(pty.path());
    QCOMPARE(::chown(device.constData(), owned ? childUser : 0, deviceGroup), 0);
    QCOMPARE(::chmod(device.constData(), mode_t(mode)), 0);

    int answer[2];
    QCOMPARE(::pipe(answer), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(answer[0]);
        QByteArray text;
        if (::setgroups(supplementary ? 1 : 0, &deviceGroup) == 0 && ::setgid(childGroup) == 0 &&
            ::setuid(childUser) == 0) {
            SerialControl port;
            const QString path = QFile::decodeName(device);
            port.setDeviceResolver([path](int) { return path; });
            port.setCommPort(20);
            if (!port.open() && port.error() == SerialControl::Error::PermissionDenied) {
                const Messages::Reason reason = Messages::reasonFor(port);
                text = (reason.chinese + u'\n' + reason.english).toUtf8();
            } else {
                text = "not refused for permission: " + port.errorString().toUtf8();
            }
        } else {
            text = "cannot become nobody";
        }
        [[maybe_unused]] const ssize_t written =
            ::write(answer[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(answer[1]);
    QByteArray got;
    char chunk[512];
    for (ssize_t n; (n = ::read(answer[0], chunk, sizeof chunk)) > 0;)
        got.append(chunk, n);
    ::close(answer[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(QString::fromUtf8(got), chinese + u'\n' + english);
}

QTEST_GUILESS_MAIN(tst_Messages)
#include "tst_messages.moc"
