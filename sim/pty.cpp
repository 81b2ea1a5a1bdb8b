#include "sim/pty.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}
} // namespace

PseudoTerminal::PseudoTerminal(QObject *parent) : QObject(parent) {}

PseudoTerminal::~PseudoTerminal()
{
    hangUp();
}

bool PseudoTerminal::open()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        m_error = systemError("posix_openpt");
        return false;
    }
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        m_error = systemError("grantpt/unlockpt");
        hangUp();
        return false;
    }
    const char *name = ptsname(m_master);
    if (name == nullptr) {
        m_error = systemError("ptsname");
        hangUp();
        return false;
    }
    m_path = QString::fromLocal8Bit(name);

    m_terminal = ::open(name, O_RDWR | O_NOCTTY);
    if (m_terminal < 0) {
        m_error = systemError("open terminal end");
        hangUp();
        return false;
    }
    termios raw{};
    if (tcgetattr(m_terminal, &raw) != 0) {
        m_error = systemError("tcgetattr");
        hangUp();
        return false;
    }
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    if (tcsetattr(m_terminal, TCSANOW, &raw) != 0) {
        m_error = systemError("tcsetattr");
        hangUp();
        return false;
    }
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PseudoTerminal::readAvailable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PseudoTerminal::writePending);
    return true;
}

void PseudoTerminal::send(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    m_outgoing += bytes;
    writePending();
}

void PseudoTerminal::writePending()
{
    while (!m_outgoing.isEmpty()) {
        const ssize_t n = ::write(m_master, m_outgoing.constData(), size_t(m_outgoing.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            const QString reason = systemError("write");
            hangUp();
            emit closed(reason);
            return;
        }
        m_outgoing.remove(0, n);
    }
    // Whoever reads the terminal end is slow: the rest goes out when the line has room.
    m_writeNotifier->setEnabled(!m_outgoing.isEmpty());
}

void PseudoTerminal::readAvailable()
{
    char buffer[4096];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n > 0) {
        emit received(QByteArray(buffer, n));
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    const QString reason = n == 0 ? QStringLiteral("end of file") : systemError("read");
    hangUp();
    emit closed(reason);
}

void PseudoTerminal::hangUp()
{
    // Hanging up may happen inside a notifier's own signal.
    for (QSocketNotifier *notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier != nullptr) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    if (m_terminal >= 0)
        ::close(m_terminal);
    m_terminal = -1;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    m_outgoing.clear();
}
