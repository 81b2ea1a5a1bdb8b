// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serialcontrol.h"

#include "link/portnames.h"
#include "link/serialtrace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// How long a send may take to reach the driver beyond its time on the line; a port that holds
// bytes longer (flow control stopped, device stuck) fails the send instead of freezing the window.
constexpr int SendSlackMs = 500;

// Milliseconds the line needs for this many bytes, with ten bits per byte on the wire.
qint64 lineTimeMs(qint64 bytes, qint32 baudRate)
{
    return baudRate > 0 ? bytes * 10 * 1000 / baudRate + 1 : 0;
}

#ifdef Q_OS_UNIX
// Opened without waiting and without becoming the controlling terminal, so that neither a FIFO
// nor a terminal can hold the program up.
int openQuietly(const QString &path, int mode)
{
    return ::open(QFile::encodeName(path).constData(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool isTerminal(const QString &device)
{
    const int fd = openQuietly(device, O_RDWR);
    if (fd < 0)
        return true; // cannot tell; the open's own error stands
    const bool terminal = ::isatty(fd);
    ::close(fd);
    return terminal;
}

// The names serial programs give a device's lock file: Qt Serial Port's (the path below /dev,
// '/' as '_') and the device's file name, which other programs use; one name for most devices.
QStringList lockNames(const QString &device)
{
    QString below = device.startsWith(u"/dev/") ? device.mid(5) : device;
    below.replace(u'/', u'_');
    QStringList names{QStringLiteral("LCK..") + below};
    const QString byFileName = QStringLiteral("LCK..") + QFileInfo(device).fileName();
    if (!names.contains(byFileName))
        names << byFileName;
    return names;
}

// The process number in a lock file: text on its first line (Qt's form, and the ten columns of
// other serial programs), or four binary bytes in old ones. 0 when there is none.
qint64 lockPid(const QByteArray &content)
{
    bool ok = false;
    const qint64 pid = content.left(content.indexOf('\n')).trimmed().toLongLong(&ok);
    if (ok)
        return pid > 0 && pid <= INT_MAX ? pid : 0;
    if (content.size() == 4) {
        qint32 binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        return binary > 0 ? binary : 0;
    }
    return 0;
}

bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool processHasGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// The group that may read and write a device this user may not open: none when the group has no
// such right, is root's (joining root's group is no advice to give), or is one this program runs
// in already (then the device's owner bits keep the user out). Listed: the user is a member in
// the group file already, which takes effect only at the next login.
std::pair<QString, bool> groupThatMayOpen(const QString &device)
{
    struct stat status;
    if (::stat(QFile::encodeName(device).constData(), &status) != 0 || status.st_gid == 0 ||
        (status.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) ||
        processHasGroup(status.st_gid))
        return {};
    const struct group *group = ::getgrgid(status.st_gid);
    if (!group)
        return {};
    const QString name = QString::fromLocal8Bit(group->gr_name);
    bool listed = false;
    if (const struct passwd *user = ::getpwuid(::geteuid())) {
        listed = user->pw_gid == status.st_gid;
        for (char *const *member = group->gr_mem; member && *member && !listed; ++member)
            listed = std::strcmp(*member, user->pw_name) == 0;
    }
    return {name, listed};
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                          : QString();
}
#endif

} // namespace

SerialControl::SerialControl(QObject *parent) : QObject(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, &SerialControl::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onPortError(error); });
}

SerialControl::~SerialControl() = default;

void SerialControl::setCommPort(int number)
{
    m_number = number;
}

int SerialControl::commPort() const
{
    return m_number;
}

bool SerialControl::setSettings(const QString &settings)
{
    const QStringList parts = settings.split(u',');
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return false;

    const QString parityText = parts[1].trimmed().toLower();
    QSerialPort::Parity parity;
    if (parityText == u"n")
        parity = QSerialPort::NoParity;
    else if (parityText == u"e")
        parity = QSerialPort::EvenParity;
    else if (parityText == u"o")
        parity = QSerialPort::OddParity;
    else if (parityText == u"m")
        parity = QSerialPort::MarkParity;
    else if (parityText == u"s")
        parity = QSerialPort::SpaceParity;
    else
        return false;

    const int dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || dataBits < 5 || dataBits > 8)
        return false;

    const QString stopText = parts[3].trimmed();
    QSerialPort::StopBits stopBits;
    if (stopText == u"1")
        stopBits = QSerialPort::OneStop;
    else if (stopText == u"1.5")
        stopBits = QSerialPort::OneAndHalfStop;
    else if (stopText == u"2")
        stopBits = QSerialPort::TwoStop;
    else
        return false;

    m_baudRate = baud;
    m_parity = parity;
    m_dataBits = dataBits;
    m_stopBits = stopBits;
    m_settingsText = settings.trimmed();
    return !isOpen() || applySettings();
}

void SerialControl::setHandshaking(int mode)
{
    m_handshaking = mode;
    if (isOpen())
        applySettings();
}

void SerialControl::setInBufferSize(int bytes)
{
    m_inBufferSize = bytes;
}

void SerialControl::setOutBufferSize(int bytes)
{
    m_outBufferSize = bytes;
}

void SerialControl::setDeviceResolver(std::function<QString(int)> resolver)
{
    m_resolver = std::move(resolver);
}

QString SerialControl::devicePath() const
{
    return m_resolver ? m_resolver(m_number) : PortNames::device(m_number, nullptr);
}

QString SerialControl::portLabel() const
{
    const QString device = devicePath();
    const QString name = PortNames::name(m_number);
    return device.isEmpty() || device == name ? name : QStringLiteral("%1 (%2)").arg(name, device);
}

bool SerialControl::validSettings(QString *problem) const
{
    if (m_handshaking < 0 || m_handshaking > 3)
        *problem = tr("flow control %1 is not 0 to 3").arg(m_handshaking);
    else if (m_inBufferSize <= 0)
        *problem = tr("receive buffer size %1 is not positive").arg(m_inBufferSize);
    else if (m_outBufferSize <= 0)
        *problem = tr("send buffer size %1 is not positive").arg(m_outBufferSize);
    else
        return true;
    return false;
}

bool SerialControl::applySettings()
{
    const QSerialPort::FlowControl flow = m_handshaking == 0   ? QSerialPort::NoFlowControl
                                          : m_handshaking == 1 ? QSerialPort::SoftwareControl
                                                               : QSerialPort::HardwareControl;
    m_port->setReadBufferSize(m_inBufferSize);
    return m_port->setBaudRate(m_baudRate) &&
           m_port->setParity(static_cast<QSerialPort::Parity>(m_parity)) &&
           m_port->setDataBits(static_cast<QSerialPort::DataBits>(m_dataBits)) &&
           m_port->setStopBits(static_cast<QSerialPort::StopBits>(m_stopBits)) &&
           m_port->setFlowControl(flow);
}

void SerialControl::setTrace(SerialTrace *trace)
{
    m_trace = trace;
}

bool SerialControl::open()
{
    if (isOpen()) {
        setError(Error::Other, tr("%1 is already open").arg(portLabel()), tr("it is already open"));
        return false;
    }
    if (m_trace)
        m_trace->opening();
    const bool opened = openDevice();
    if (m_trace && opened)
        m_trace->opened(m_openLabel, m_settingsText, m_handshaking);
    else if (m_trace)
        m_trace->failed({}, m_errorString);
    return opened;
}

bool SerialControl::openDevice()
{
    if (m_port->isOpen())
        m_port->close(); // failed earlier and not yet closed
    setError(Error::None, {});
    m_gone = false;
    m_eventPending = false;

    const QString device = devicePath();
    if (m_number < 1 || device.isEmpty()) {
        setError(Error::NoPortNumber, tr("COM%1 has no serial device").arg(m_number));
        return false;
    }
    QString problem;
    if (!validSettings(&problem)) {
        setError(Error::BadSettings, tr("%1: %2").arg(portLabel(), problem));
        return false;
    }

#ifdef Q_OS_UNIX
    // QSerialPort writes and syncs a lock file before it finds a device missing; the start-up
    // scan tries sixteen devices, most of them absent.
    if (device.startsWith(u'/') && !QFileInfo::exists(device)) {
        setError(Error::NoSuchDevice, tr("%1: no such device").arg(portLabel()));
        return false;
    }
    struct stat status;
    if (::stat(QFile::encodeName(device).constData(), &status) == 0 && !S_ISCHR(status.st_mode)) {
        setError(Error::NotSerialPort, tr("%1 is not a serial port").arg(portLabel()));
        return false;
    }
#endif
    if (!checkLock(true))
        return false;

    m_port->setPortName(device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QString reason = m_port->errorString();
        switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            setError(Error::NoSuchDevice, tr("%1: no such device").arg(portLabel()));
            break;
        case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
            // The same error code covers a device this user may not open and one that another
            // program holds (its lock file or exclusive mode).
            if (QFileInfo::exists(device) &&
                ::access(device.toLocal8Bit().constData(), R_OK | W_OK) != 0) {
                setError(Error::PermissionDenied, tr("%1: permission denied").arg(portLabel()));
                std::tie(m_accessGroup, m_listedInAccessGroup) = groupThatMayOpen(device);
                break;
            }
#endif
            if (checkLock(false))
                setError(Error::Busy, tr("%1 is in use by another program").arg(portLabel()));
            break;
        default:
#ifdef Q_OS_UNIX
            if (!isTerminal(device)) {
                setError(Error::NotSerialPort, tr("%1 is not a serial port").arg(portLabel()));
                break;
            }
#endif
            setError(Error::Other, tr("%1 cannot be opened: %2").arg(portLabel(), reason), reason);
            break;
        }
        m_port->close();
        return false;
    }
    if (!applySettings()) {
        setError(Error::BadSettings, tr("%1 refuses the settings %2 with flow control %3: %4")
                                         .arg(portLabel(), m_settingsText)
                                         .arg(m_handshaking)
                                         .arg(m_port->errorString()));
        m_port->close();
        return false;
    }
    m_port->clearError();
    m_openLabel = portLabel();
    m_openedDevice = device;
    return true;
}

void SerialControl::close()
{
    if (!m_port->isOpen())
        return;
    m_port->close();
    if (m_trace)
        m_trace->closed(m_openLabel);
}

bool SerialControl::isOpen() const
{
    return m_port->isOpen() && !m_gone;
}

bool SerialControl::send(const QString &text)
{
    if (!isOpen())
        return false;
    for (const QChar c : text) {
        if (c.unicode() > 0xff) {
            setError(Error::Other, tr("\"%1\" has a character that is not one byte").arg(text));
            if (m_trace)
                m_trace->failed({}, tr("not sent: ") + m_errorString);
            return false;
        }
    }
    const QByteArray bytes = text.toLatin1();
    const qint64 startedMs = m_trace ? m_trace->elapsed() : 0;
    const bool whole = transmit(bytes);
    if (m_trace)
        m_trace->sent(bytes, whole, startedMs);
    return whole;
}

bool SerialControl::transmit(const QByteArray &bytes)
{
    if (m_port->write(bytes) != bytes.size())
        return false;

    // QSerialPort writes only when events are processed; push the bytes out here instead, so
    // that no other handler runs inside a send.
    QElapsedTimer clock;
    clock.start();
    const qint64 allowedMs = SendSlackMs + 2 * lineTimeMs(m_port->bytesToWrite(), m_baudRate);
    while (isOpen() && m_port->bytesToWrite() > 0) {
        const qint64 left = allowedMs - clock.elapsed();
        if (left <= 0 || !m_port->waitForBytesWritten(int(left)))
            return false;
    }
    return isOpen() && drain();
}

// Waits until the driver has put the bytes on the line, so that a close right after a send
// loses nothing. Bounded: a stopped line fails the send and its bytes are discarded.
bool SerialControl::drain()
{
#ifdef Q_OS_UNIX
    const int fd = int(m_port->handle());
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
        QElapsedTimer clock;
        clock.start();
        const qint64 allowedMs = SendSlackMs + 2 * lineTimeMs(queued, m_baudRate);
        while (queued > 0) {
            if (clock.elapsed() > allowedMs) {
                ::tcflush(fd, TCOFLUSH);
                return false;
            }
            const qint64 pauseMs = std::clamp<qint64>(lineTimeMs(queued, m_baudRate), 1, 20);
            const timespec pause{0, long(pauseMs * 1000 * 1000)};
            ::nanosleep(&pause, nullptr);
            if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
                break;
        }
    }
    // What is left sits in the device itself and leaves within a few characters' time.
    int result;
    do
        result = ::tcdrain(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
#elif defined(Q_OS_WIN)
    // The write has completed once the driver holds the bytes; its output queue tells when they
    // have left. Not FlushFileBuffers: it waits without bound while flow control holds the line.
    const HANDLE handle = m_port->handle();
    DWORD errors = 0;
    COMSTAT status = {};
    if (!::ClearCommError(handle, &errors, &status) || status.cbOutQue == 0)
        return true;
    QElapsedTimer clock;
    clock.start();
    const qint64 allowedMs = SendSlackMs + 2 * lineTimeMs(status.cbOutQue, m_baudRate);
    while (status.cbOutQue > 0) {
        if (clock.elapsed() > allowedMs) {
            ::PurgeComm(handle, PURGE_TXCLEAR);
            return false;
        }
        ::Sleep(DWORD(std::clamp<qint64>(lineTimeMs(status.cbOutQue, m_baudRate), 1, 20)));
        if (!::ClearCommError(handle, &errors, &status))
            break;
    }
    return true;
#else
    return true;
#endif
}

QByteArray SerialControl::takeInput()
{
    if (!isOpen())
        return {};
    const QByteArray bytes = m_port->readAll();
    if (m_trace)
        m_trace->received(bytes);
    return bytes;
}

QByteArray SerialControl::takeArrived()
{
    if (!isOpen())
        return {};
    // A wait of no time moves what the system holds into the port's buffer and returns; where
    // nothing was there it reports a timeout, which is no fault of the port.
    if (!m_port->waitForReadyRead(0) && m_port->error() == QSerialPort::TimeoutError)
        m_port->clearError();
    return m_port->bytesAvailable() > 0 ? takeInput() : QByteArray();
}

void SerialControl::clearInput()
{
    if (!isOpen())
        return;
    // What the port has read already; what still sits in the driver goes unseen.
    if (m_trace)
        m_trace->dropped(m_port->peek(m_port->bytesAvailable()));
    m_port->clear(QSerialPort::Input);
}

// Raised from a queued call rather than inside readyRead: QSerialPort may read while a send
// waits for its bytes to go out, and a handler must never run inside a send; and a handler
// that waits would otherwise hold back every further readyRead.
void SerialControl::onReadyRead()
{
    if (m_eventPending)
        return;
    m_eventPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_eventPending = false;
            if (isOpen() && m_port->bytesAvailable() > 0)
                emit commEvent(2);
        },
        Qt::QueuedConnection);
}

void SerialControl::onPortError(int error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        break;
    default:
        return;
    }
    // A vanished device raises errors in a flood; the first one closes and reports.
    if (!m_port->isOpen() || m_gone)
        return;
    m_gone = true;
    setError(Error::Gone, tr("%1 failed while open: %2").arg(m_openLabel, m_port->errorString()),
             m_port->errorString());
    if (m_trace)
        m_trace->failed({}, m_errorString);
    // Closed outside QSerialPort's own call chain, which is still running.
    QMetaObject::invokeMethod(this, &SerialControl::finishFailure, Qt::QueuedConnection);
}

void SerialControl::finishFailure()
{
    if (!m_gone)
        return;
    m_port->close();
    m_gone = false;
    if (m_trace)
        m_trace->closed(m_openLabel);
    emit failed();
}

void SerialControl::setLockDirectory(const QString &directory)
{
    m_lockDirectory = directory;
}

// True when no lock file of another process stands in the way of opening the port. A lock
// whose process has ended is removed where this user may, as serial programs do; one that
// stays is reported, so that the user learns which file to delete.
bool SerialControl::checkLock(bool removeStale)
{
#ifdef Q_OS_UNIX
    for (const QString &name : lockNames(devicePath())) {
        const QString path = QDir(m_lockDirectory).filePath(name);
        const int fd = openQuietly(path, O_RDONLY);
        if (fd < 0 && errno == ENOENT)
            continue;
        QByteArray content(64, '\0');
        struct stat status;
        const bool regular = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        const ssize_t n = regular ? ::read(fd, content.data(), size_t(content.size())) : 0;
        content.truncate(n > 0 ? qsizetype(n) : 0);
        if (fd >= 0)
            ::close(fd);

        const qint64 pid = lockPid(content);
        // This program's own lock: another control of it has the port open.
        if (pid == QCoreApplication::applicationPid())
            continue;
        if (processRuns(pid)) {
            m_lockFile = path;
            m_lockOwner = pid;
            m_lockOwnerName = processName(pid);
            const QString owner = m_lockOwnerName.isEmpty()
                                      ? QString::number(pid)
                                      : QStringLiteral("%1 (%2)").arg(pid).arg(m_lockOwnerName);
            setError(Error::Locked, tr("%1 is in use by process %2, says its lock file %3")
                                        .arg(portLabel(), owner, path));
            return false;
        }
        if (removeStale && ::unlink(QFile::encodeName(path).constData()) == 0)
            continue;
        m_lockFile = path;
        m_lockOwner = 0;
        m_lockOwnerName.clear();
        setError(Error::Locked,
                 tr("%1 has a stale lock file %2 (no process holds it) that cannot be removed")
                     .arg(portLabel(), path));
        return false;
    }
#else
    Q_UNUSED(removeStale);
#endif
    return true;
}

void SerialControl::setError(Error error, const QString &reason, const QString &cause)
{
    m_error = error;
    m_errorString = reason;
    m_errorCause = cause.isEmpty() ? reason : cause;
    m_accessGroup.clear();
    m_listedInAccessGroup = false;
    if (error != Error::Locked) {
        m_lockFile.clear();
        m_lockOwner = 0;
        m_lockOwnerName.clear();
    }
}
