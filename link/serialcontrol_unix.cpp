// SPDX-License-Identifier: GPL-3.0-or-later
// The serial control on Unix: device checks before an open, lock files, the access group a
// refused user may join, and the drain through the terminal's output queue.
#include "link/sendbound.h"
#include "link/serialcontrol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <time.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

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
// The last stage of a drain, tcdrain(), waits without a bound for what sits in the device itself
// (an adapter's own buffer, which leaves within a few characters' time unless flow control holds
// it). So it runs on a thread of its own with every signal blocked, on a duplicate of the port's
// descriptor, and the caller waits for it at most `allowedMs`; a signal (Ctrl+C) ends the wait at
// once. A tcdrain still stuck then ends by itself once the line moves or the device goes.
enum class FinalDrain
{
    Done,
    Failed,
    TimedOut,
    Interrupted,
};

FinalDrain waitForDevice(int fd, qint64 allowedMs)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    int done[2];
    if (copy < 0)
        return FinalDrain::Failed;
    if (::pipe2(done, O_CLOEXEC) != 0) {
        ::close(copy);
        return FinalDrain::Failed;
    }
    // Every signal is held back from here to the wait below, which lets them in: one that comes
    // before it still ends the wait, and none is taken by the drain's thread.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        std::thread([copy, out = done[1]] {
            const char ok = ::tcdrain(copy) == 0 ? 1 : 0;
            ::close(copy);
            [[maybe_unused]] const ssize_t n = ::write(out, &ok, 1);
            ::close(out);
        }).detach();
    } catch (const std::system_error &) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        for (int end : {copy, done[0], done[1]})
            ::close(end);
        return FinalDrain::Failed;
    }
    pollfd ready{done[0], POLLIN, 0};
    const timespec limit{time_t(allowedMs / 1000), long(allowedMs % 1000) * 1000 * 1000};
    const int result = ::ppoll(&ready, 1, &limit, &before);
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    char ok = 0;
    const bool answered = result > 0 && ::read(done[0], &ok, 1) == 1;
    ::close(done[0]);
    if (answered)
        return ok ? FinalDrain::Done : FinalDrain::Failed;
    return result < 0 && error == EINTR ? FinalDrain::Interrupted : FinalDrain::TimedOut;
}

} // namespace

bool SerialControl::checkDevice(const QString &device)
{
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
    return true;
}

bool SerialControl::explainNoAccess(const QString &device)
{
    if (!QFileInfo::exists(device) || ::access(device.toLocal8Bit().constData(), R_OK | W_OK) == 0)
        return false;
    setError(Error::PermissionDenied, tr("%1: permission denied").arg(portLabel()));
    std::tie(m_accessGroup, m_listedInAccessGroup) = groupThatMayOpen(device);
    return true;
}

bool SerialControl::explainNotSerial(const QString &device)
{
    if (isTerminal(device))
        return false;
    setError(Error::NotSerialPort, tr("%1 is not a serial port").arg(portLabel()));
    return true;
}

bool SerialControl::checkLock(bool removeStale)
{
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
    return true;
}

// The driver's output queue waited out in short sleeps, then the device's own buffer. An
// interrupted sleep ends the drain as a failure, so that Ctrl+C is not held up by the line.
bool SerialControl::drain(qint64 sent)
{
    const int fd = int(m_port->handle());
    const auto discard = [fd] {
        ::tcflush(fd, TCOFLUSH);
        return false;
    };
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
        QElapsedTimer clock;
        clock.start();
        const qint64 allowedMs = SendBound::allowedMs(queued, m_baudRate);
        while (queued > 0) {
            if (clock.elapsed() > allowedMs)
                return discard();
            const qint64 pauseMs =
                std::clamp<qint64>(SendBound::lineTimeMs(queued, m_baudRate), 1, 20);
            const timespec pause{0, long(pauseMs * 1000 * 1000)};
            if (::nanosleep(&pause, nullptr) != 0 && errno == EINTR)
                return discard();
            if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
                break;
        }
    }
    switch (waitForDevice(fd, SendBound::allowedMs(sent, m_baudRate))) {
    case FinalDrain::Done:
        return true;
    case FinalDrain::Failed:
        return false;
    case FinalDrain::TimedOut:
    case FinalDrain::Interrupted:
        break;
    }
    return discard();
}

// Closing a terminal ends everything that ran on it; the port is used again for the next open.
void SerialControl::retirePort() {}
