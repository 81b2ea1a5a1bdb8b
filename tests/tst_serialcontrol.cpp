// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serialcontrol.h"
#include "link/timedwait.h"
#include "ptypair.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <mutex>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

Q_DECLARE_METATYPE(SerialControl::Error)

namespace {

// The output queue of a real serial driver, which a pseudo-terminal lacks: it hands bytes to its
// far end at once and always reports nothing queued. Armed for one device, the queue reports
// `queued` bytes and lets `leavePerLook` of them go each time it is looked at; with 0 the line is
// stopped (flow control held, device stuck) and nothing leaves.
struct DriverQueue
{
    dev_t device = 0;
    bool armed = false;
    int queued = 0;
    int leavePerLook = 0;
    bool discarded = false;
    bool waitedOnStoppedLine = false; // a real driver would never have returned
};
DriverQueue driverQueue;

// The device's own buffer, after the driver's queue: held by flow control, tcdrain() waits for it
// until the program discards the output. Armed for one device; tcdrain() runs on a thread of its
// own, so this is shared under a lock.
struct HeldDevice
{
    std::mutex lock;
    std::condition_variable discarded;
    dev_t device = 0;
    bool armed = false;
    bool holding = false;
    bool raiseSignal = false; // Ctrl+C arrives while tcdrain() waits
    pthread_t sender = {};    // the thread that sends, to which Ctrl+C goes
    int drains = 0;
};
HeldDevice heldDevice;
std::atomic<int> signalsSeen = 0;

bool isHeldDevice(int fd)
{
    struct stat st = {};
    return heldDevice.armed && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) &&
           st.st_rdev == heldDevice.device;
}

bool isQueueDevice(int fd)
{
    struct stat st = {};
    return driverQueue.armed && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) &&
           st.st_rdev == driverQueue.device;
}

} // namespace

// The program's calls into the driver, answered from the queue above for its device and passed
// on to the kernel for everything else.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (request == TIOCOUTQ && isQueueDevice(fd)) {
        *static_cast<int *>(arg) = driverQueue.queued;
        driverQueue.queued = std::max(0, driverQueue.queued - driverQueue.leavePerLook);
        return 0;
    }
    return int(::syscall(SYS_ioctl, fd, request, arg));
}

extern "C" int tcflush(int fd, int queueSelector) noexcept
{
    if (queueSelector != TCIFLUSH && isQueueDevice(fd)) {
        driverQueue.queued = 0;
        driverQueue.discarded = true;
    }
    if (queueSelector != TCIFLUSH) {
        const std::lock_guard guard(heldDevice.lock);
        if (isHeldDevice(fd)) {
            heldDevice.holding = false;
            heldDevice.discarded.notify_all();
        }
    }
    return int(::syscall(SYS_ioctl, fd, TCFLSH, queueSelector));
}

extern "C" int tcdrain(int fd)
{
    {
        std::unique_lock guard(heldDevice.lock);
        if (isHeldDevice(fd)) {
            ++heldDevice.drains;
            if (heldDevice.raiseSignal)
                ::pthread_kill(heldDevice.sender, SIGUSR1);
            heldDevice.discarded.wait(guard, [] { return !heldDevice.holding; });
            errno = EIO;
            return -1;
        }
    }
    if (isQueueDevice(fd)) {
        if (driverQueue.queued > 0 && driverQueue.leavePerLook == 0) {
            driverQueue.waitedOnStoppedLine = true;
            errno = EIO;
            return -1;
        }
        driverQueue.queued = 0;
    }
    return int(::syscall(SYS_ioctl, fd, TCSBRK, 1));
}

namespace {

QByteArray allBytesFrom(int first, int last)
{
    QByteArray bytes;
    for (int b = first; b <= last; ++b)
        bytes.append(char(b));
    return bytes;
}

// A control whose every port number is the given device.
void pointAt(SerialControl &port, const QString &device)
{
    port.setDeviceResolver([device](int) { return device; });
}

} // namespace

class TestSerialControl : public QObject
{
    Q_OBJECT

private slots:
    void bytesGoBothWaysAsLatin1_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("command") << QByteArray("@SETUP");
        QTest::newRow("NUL CR LF") << QByteArray("@16x\0\r\n", 7);
        QTest::newRow("every byte from 0x80") << allBytesFrom(0x80, 0xff);
        QTest::newRow("more than the receive buffer") << QByteArray(3000, 'r');
    }
    void bytesGoBothWaysAsLatin1()
    {
        QFETCH(QByteArray, bytes);
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY2(port.open(), qPrintable(port.errorString()));

        QVERIFY(port.send(QString::fromLatin1(bytes)));
        QCOMPARE(pty.read(bytes.size()), bytes);

        QByteArray received;
        connect(&port, &SerialControl::commEvent, this,
                [&](int code) { received += code == 2 ? port.takeInput() : QByteArray(); });
        QVERIFY(pty.write(bytes));
        QTRY_COMPARE(received, bytes);
        QCOMPARE(QString::fromLatin1(received), QString::fromLatin1(bytes));
    }

    void textBeyondLatin1IsNotSent()
    {
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.open());
        QVERIFY(!port.send(QStringLiteral("@01N0CALL\u4e2d")));
        QCOMPARE(pty.read(1, 100), QByteArray());
    }

    void sendThenCloseLosesNothing()
    {
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.open());
        const QByteArray bytes = QByteArray(2048, 'x') + "@EXIT";
        QVERIFY(port.send(QString::fromLatin1(bytes)));
        port.close();
        QVERIFY(!port.isOpen());
        QCOMPARE(pty.read(bytes.size()), bytes);
        QVERIFY(!port.send("@EXIT"));
    }

    // A send returns once the driver has put its bytes on the line, so that the pause after it
    // is a pause on the line and a close right after it loses nothing; a stopped line fails the
    // send within a bound and its bytes are discarded rather than freezing the window.
    void sendWaitsForTheDriverQueue_data()
    {
        QTest::addColumn<int>("leavePerLook");
        QTest::addColumn<bool>("sent");
        QTest::newRow("line moving") << 4 << true;
        QTest::newRow("line stopped") << 0 << false;
    }
    void sendWaitsForTheDriverQueue()
    {
        QFETCH(int, leavePerLook);
        QFETCH(bool, sent);
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.open());
        struct stat st = {};
        QCOMPARE(::stat(pty.path().toLocal8Bit().constData(), &st), 0);

        driverQueue = {st.st_rdev, true, 16, leavePerLook, false, false};
        const bool result = port.send(QStringLiteral("@09NORVO"));
        const DriverQueue after = driverQueue;
        driverQueue.armed = false;

        QCOMPARE(result, sent);
        QCOMPARE(after.queued, 0);
        QCOMPARE(after.discarded, !sent);
        QVERIFY(!after.waitedOnStoppedLine);
        QCOMPARE(pty.read(8), QByteArray("@09NORVO"));
    }

    // What the driver has handed on may still sit in the device (an adapter's own buffer), which
    // flow control can hold for ever: the send's last wait for it ends at the send's bound, or at
    // once on Ctrl+C (a signal, as the command line's), and discards the output either way. The
    // signal comes while the wait has begun; a line at 50 baud makes the bound seconds long.
    void sendEndsWhenTheDeviceHoldsItsBytes_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("held until the bound") << "9600,n,8,1" << false;
        QTest::newRow("Ctrl+C") << "50,n,8,1" << true;
    }
    void sendEndsWhenTheDeviceHoldsItsBytes()
    {
        QFETCH(QString, settings);
        QFETCH(bool, interrupt);
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.setSettings(settings));
        QVERIFY(port.open());
        struct sigaction action = {};
        action.sa_handler = [](int) { ++signalsSeen; };
        action.sa_flags = SA_RESTART;
        struct sigaction before = {};
        QCOMPARE(::sigaction(SIGUSR1, &action, &before), 0);
        struct stat st = {};
        QCOMPARE(::stat(pty.path().toLocal8Bit().constData(), &st), 0);
        {
            const std::lock_guard guard(heldDevice.lock);
            heldDevice.device = st.st_rdev;
            heldDevice.armed = heldDevice.holding = true;
            heldDevice.raiseSignal = interrupt;
            heldDevice.sender = ::pthread_self();
            heldDevice.drains = 0;
        }
        signalsSeen = 0;

        QElapsedTimer clock;
        clock.start();
        const bool sent = port.send(QStringLiteral("@09NORVO"));
        const qint64 tookMs = clock.elapsed();
        bool held = false;
        int drains = 0;
        {
            const std::lock_guard guard(heldDevice.lock);
            held = heldDevice.holding;
            drains = heldDevice.drains;
            heldDevice.armed = false;
            heldDevice.holding = false;
            heldDevice.discarded.notify_all();
        }
        ::sigaction(SIGUSR1, &before, nullptr);

        QVERIFY(!sent);
        QCOMPARE(drains, 1);
        QVERIFY2(!held, "the output was not discarded");
        QCOMPARE(signalsSeen.load(), interrupt ? 1 : 0);
        if (interrupt) // the bound at 50 baud: 500 ms + twice 8 bytes' 1.6 s
            QVERIFY2(tookMs < 1500, qPrintable(QStringLiteral("took %1 ms").arg(tookMs)));
        QVERIFY(port.isOpen());
    }

    void dataEventComesThroughTheEventLoop()
    {
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.open());
        QSignalSpy events(&port, &SerialControl::commEvent);
        QThread *eventThread = nullptr;
        connect(&port, &SerialControl::commEvent, this,
                [&] { eventThread = QThread::currentThread(); });

        QVERIFY(pty.write("SETUP\r\n"));
        QVERIFY(port.send("@DISP")); // a send never runs the handler itself
        QCOMPARE(events.size(), 0);
        QTRY_VERIFY(!events.isEmpty());
        QCOMPARE(events.first().first().toInt(), 2);
        QCOMPARE(eventThread, thread());
        QCOMPARE(port.takeInput(), QByteArray("SETUP\r\n"));
    }

    void aWaitingHandlerDoesNotStopLaterEvents()
    {
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.open());
        QByteArray received;
        bool waited = false;
        connect(&port, &SerialControl::commEvent, this, [&] {
            received += port.takeInput();
            if (!waited) {
                waited = true;
                pty.write("second");
                waitMs(100);
            }
        });
        QVERIFY(pty.write("first "));
        QTRY_COMPARE(received, QByteArray("first second"));
    }

    // What has come is taken at once, without an event handled: also the bytes the system still
    // holds for the port. Nothing there is no fault, and bytes taken raise no event later.
    void takeArrivedWithoutAnEvent()
    {
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.open());
        QSignalSpy events(&port, &SerialControl::commEvent);
        QCOMPARE(port.takeArrived(), QByteArray());
        QVERIFY(pty.write("OK\r\n"));
        QVERIFY(pty.readableAtTerminal());

        QCOMPARE(port.takeArrived(), QByteArray("OK\r\n"));

        QCoreApplication::processEvents();
        QCOMPARE(events.size(), 0);
        QVERIFY(port.isOpen());
        QCOMPARE(port.error(), SerialControl::Error::None);
        QVERIFY(pty.write("SETUP\r\n"));
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(port.takeInput(), QByteArray("SETUP\r\n"));
    }

    void clearInputDropsWaitingBytes()
    {
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.open());
        QVERIFY(pty.write("stale bytes"));
        waitMs(100);
        port.clearInput();
        QCOMPARE(port.takeInput(), QByteArray());
        QVERIFY(pty.write("fresh"));
        QByteArray received;
        QTRY_VERIFY((received += port.takeInput()) == "fresh");
    }

    void noEventsWhileClosed()
    {
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.open());
        QSignalSpy events(&port, &SerialControl::commEvent);
        QVERIFY(pty.write("late"));
        port.close();
        waitMs(100);
        QCOMPARE(events.size(), 0);
        QCOMPARE(port.takeInput(), QByteArray());
    }

    // A pseudo-terminal forces 8 data bits without parity, so only speed and stop bits show.
    void lineSettingsReachTheDevice_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<speed_t>("speed");
        QTest::addColumn<tcflag_t>("stopBits");
        QTest::newRow("9600,n,8,1") << "9600,n,8,1" << speed_t(B9600) << tcflag_t(0);
        QTest::newRow("19200,n,8,2") << "19200,n,8,2" << speed_t(B19200) << tcflag_t(CSTOPB);
        QTest::newRow("blanks, capital N") << " 4800, N ,8,1" << speed_t(B4800) << tcflag_t(0);
    }
    void lineSettingsReachTheDevice()
    {
        QFETCH(QString, settings);
        QFETCH(speed_t, speed);
        QFETCH(tcflag_t, stopBits);
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.setSettings(settings));
        QVERIFY2(port.open(), qPrintable(port.errorString()));
        termios t{};
        QCOMPARE(::tcgetattr(pty.terminalFd(), &t), 0);
        QCOMPARE(::cfgetospeed(&t), speed);
        QCOMPARE(t.c_cflag & CSTOPB, stopBits);
        QCOMPARE(t.c_cflag & CRTSCTS, tcflag_t(0));
        QVERIFY(port.setSettings("1200,n,8,1")); // taken at once while open
        QCOMPARE(::tcgetattr(pty.terminalFd(), &t), 0);
        QCOMPARE(::cfgetospeed(&t), speed_t(B1200));
    }

    void settingsTextsTaken_data()
    {
        QTest::addColumn<QString>("settings");
        for (const char *text :
             {"9600,n,8,1", "9600,E,7,2", "110,o,5,1.5", "9600,m,8,1", "9600,s,6,1"})
            QTest::newRow(text) << text;
    }
    void settingsTextsTaken()
    {
        QFETCH(QString, settings);
        QVERIFY(SerialControl().setSettings(settings));
    }

    void settingsTextsRefused_data()
    {
        QTest::addColumn<QString>("settings");
        for (const char *text : {"", "9600", "9600,n,8", "9600,n,8,1,0", "fast,n,8,1", "0,n,8,1",
                                 "9600,x,8,1", "9600,n,9,1", "9600,n,4,1", "9600,n,8,3"})
            QTest::newRow(text) << text;
    }
    void settingsTextsRefused()
    {
        QFETCH(QString, settings);
        QVERIFY(!SerialControl().setSettings(settings));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("device"); // "pty": a terminal another control holds
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("handshaking");
        QTest::addColumn<SerialControl::Error>("error");
        QTest::addColumn<bool>("namesDevice");
        QTest::newRow("no device for the number")
            << "" << 1 << 0 << SerialControl::Error::NoPortNumber << false;
        QTest::newRow("port 0") << "/dev/null" << 0 << 0 << SerialControl::Error::NoPortNumber
                                << false;
        QTest::newRow("missing device")
            << "/nonexistent/ttyUSB9" << 1 << 0 << SerialControl::Error::NoSuchDevice << true;
        QTest::newRow("stable link to an unplugged device")
            << "dangling" << 1 << 0 << SerialControl::Error::NoSuchDevice << true;
        QTest::newRow("no permission")
            << "unreadable" << 1 << 0 << SerialControl::Error::PermissionDenied << true;
        QTest::newRow("held by another") << "pty" << 1 << 0 << SerialControl::Error::Busy << true;
        QTest::newRow("flow control 7")
            << "pty" << 1 << 7 << SerialControl::Error::BadSettings << true;
        QTest::newRow("exclusive mode")
            << "exclusive" << 1 << 0 << SerialControl::Error::Busy << true;
        QTest::newRow("regular file")
            << "plain" << 1 << 0 << SerialControl::Error::NotSerialPort << true;
        QTest::newRow("FIFO") << "fifo" << 1 << 0 << SerialControl::Error::NotSerialPort << true;
        QTest::newRow("device that is no terminal")
            << "/dev/null" << 1 << 0 << SerialControl::Error::NotSerialPort << true;
    }
    void openFailures()
    {
        QFETCH(QString, device);
        QFETCH(int, number);
        QFETCH(int, handshaking);
        QFETCH(SerialControl::Error, error);
        QFETCH(bool, namesDevice);

        QTemporaryDir dir;
        PtyPair pty;
        SerialControl holder;
        if (device == "plain") {
            QFile file(dir.filePath(device));
            QVERIFY(file.open(QIODevice::WriteOnly));
            device = file.fileName();
        } else if (device == "dangling") {
            device = dir.filePath(device);
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), device));
        } else if (device == "unreadable") {
            device = pty.path();
            QCOMPARE(::fchmod(pty.terminalFd(), 0), 0);
            if (::geteuid() == 0)
                QSKIP("root opens any device");
        } else if (device == "pty") {
            device = pty.path();
            if (handshaking == 0) {
                pointAt(holder, device);
                QVERIFY(holder.open());
            }
        } else if (device == "exclusive") {
            device = pty.path();
            QCOMPARE(::ioctl(pty.terminalFd(), TIOCEXCL), 0);
            if (::geteuid() == 0)
                QSKIP("exclusive mode does not keep root out");
        } else if (device == "fifo") {
            device = dir.filePath(device);
            QCOMPARE(::mkfifo(QFile::encodeName(device).constData(), 0600), 0);
        }

        SerialControl port;
        pointAt(port, device);
        port.setCommPort(number);
        port.setHandshaking(handshaking);
        QVERIFY(!port.open());
        QCOMPARE(port.error(), error);
        QVERIFY(!port.isOpen());
        QVERIFY(port.errorString().contains(QStringLiteral("COM%1").arg(number)));
        if (namesDevice)
            QVERIFY2(port.errorString().contains(device), qPrintable(port.errorString()));
        if (error == SerialControl::Error::Other)
            QVERIFY2(!port.errorCause().isEmpty() && !port.errorCause().contains(device),
                     qPrintable(port.errorCause()));

        // A failed open leaves the control usable.
        ::ioctl(pty.terminalFd(), TIOCNXCL);
        ::fchmod(pty.terminalFd(), 0600);
        pointAt(port, pty.path());
        port.setCommPort(1);
        port.setHandshaking(0);
        holder.close();
        QVERIFY2(port.open(), qPrintable(port.errorString()));
        QCOMPARE(port.error(), SerialControl::Error::None);
    }

    // Serial programs leave a lock file LCK..<device> in /var/lock while they hold a port.
    void lockFiles_data()
    {
        QTest::addColumn<QString>("form");   // how the lock file gives its process
        QTest::addColumn<bool>("running");   // whether that process still runs
        QTest::addColumn<bool>("removable"); // whether this user may delete the file
        QTest::newRow("Qt's form, process running") << "qt" << true << true;
        QTest::newRow("ten columns, process running") << "columns" << true << true;
        QTest::newRow("stale, removed") << "columns" << false << true;
        QTest::newRow("stale, cannot be removed") << "qt" << false << false;
    }
    void lockFiles()
    {
        QFETCH(QString, form);
        QFETCH(bool, running);
        QFETCH(bool, removable);
        if (!removable && ::geteuid() == 0)
            QSKIP("root removes any file");

        PtyPair pty;
        QVERIFY(pty.isValid());
        QProcess owner;
        owner.start("sleep", {"30"});
        QVERIFY(owner.waitForStarted());
        const qint64 pid = owner.processId();
        if (!running) {
            owner.kill();
            QVERIFY(owner.waitForFinished());
        }
        // Writable lock directories are shared and sticky; a stale lock of another user stays.
        QTemporaryDir unwritable;
        const QString directory = removable ? QStringLiteral("/var/lock") : unwritable.path();
        QString name = pty.path().mid(5);
        name.replace('/', '_');
        const QString lockPath = directory + "/LCK.." + name;
        {
            QFile lock(lockPath);
            QVERIFY2(lock.open(QIODevice::WriteOnly), qPrintable(lockPath));
            lock.write(form == "qt" ? QByteArray::number(pid) + "\nsleep\n" +
                                          QSysInfo::machineHostName().toUtf8() + "\n"
                                    : QByteArray::number(pid).rightJustified(10, ' ') + "\n");
        }
        QFile::setPermissions(unwritable.path(), QFile::ReadOwner | QFile::ExeOwner);

        SerialControl port;
        pointAt(port, pty.path());
        port.setLockDirectory(directory);
        const bool opened = port.open();
        QFile::setPermissions(unwritable.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Whose lock is there now: the one written above, or this program's own after an open.
        QFile after(lockPath);
        const QByteArray lockHolder =
            after.open(QIODevice::ReadOnly) ? after.readLine().trimmed() : QByteArray();
        port.close();
        QFile::remove(lockPath);
        owner.kill();
        owner.waitForFinished();

        if (!running && removable) {
            QVERIFY2(opened, qPrintable(port.errorString()));
            QVERIFY(lockHolder != QByteArray::number(pid));
            return;
        }
        QVERIFY(!opened);
        QCOMPARE(lockHolder, QByteArray::number(pid));
        QCOMPARE(port.error(), SerialControl::Error::Locked);
        QCOMPARE(port.lockFile(), lockPath);
        QCOMPARE(port.lockOwner(), running ? pid : 0);
        QCOMPARE(port.lockOwnerName(), running ? QString("sleep") : QString());
        QVERIFY2(port.errorString().contains(lockPath), qPrintable(port.errorString()));
        QVERIFY2(port.errorString().contains(pty.path()), qPrintable(port.errorString()));
        if (running)
            QVERIFY2(port.errorString().contains(QString::number(pid)),
                     qPrintable(port.errorString()));
        else
            QVERIFY2(port.errorString().contains("stale"), qPrintable(port.errorString()));
    }

    void farEndGoingAwayIsReportedOnce()
    {
        PtyPair pty;
        SerialControl port;
        pointAt(port, pty.path());
        QVERIFY(port.open());
        port.setDeviceResolver([](int) { return QStringLiteral("/dev/another"); });
        QSignalSpy failures(&port, &SerialControl::failed);
        pty.closeFarEnd();
        QTRY_COMPARE(failures.size(), 1);
        waitMs(300);
        QCOMPARE(failures.size(), 1);
        QVERIFY(!port.isOpen());
        QCOMPARE(port.error(), SerialControl::Error::Gone);
        QVERIFY(port.errorString().contains(pty.path()));
        QVERIFY(!port.send("@EXIT"));
    }
};

QTEST_GUILESS_MAIN(TestSerialControl)
#include "tst_serialcontrol.moc"
