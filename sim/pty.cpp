// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pty.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
// Drives the master end of a pseudo-terminal from the Qt event loop. The read notifier turns
// arriving bytes into received(), and send() queues bytes that writePending() writes until the
// line is full, after which the write notifier carries on. open() has to succeed first, since
// m_master is -1 until then and send() drops its bytes. A failed read or write, or an end of file,
// goes through hangUp() and then closed(), so receivers find the object already reset.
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
    if (!m_ends.open(O_NONBLOCK)) {
        m_error = m_ends.errorString();
        return false;
    }
    m_master = m_ends.master();
    m_path = m_ends.path();

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PseudoTerminal::readAvailable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // Off while nothing is queued: a line with room counts as writable, so the notifier would
    // otherwise fire on every pass of the event loop.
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
            // Read before hangUp(), because closing the descriptors may change errno.
            const QString reason = systemError("write");
            hangUp();
            emit closed(reason);
            return;
        }
        // write() may take only part: of 10 queued bytes with 4 written, 6 stay and the loop tries
        // again.
        m_outgoing.remove(0, n);
    }
    // Whoever reads the terminal end is slow: the rest goes out when the line has room.
    m_writeNotifier->setEnabled(!m_outgoing.isEmpty());
}

bool PseudoTerminal::readAvailable()
{
    char buffer[4096];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n > 0) {
        emit received(QByteArray(buffer, n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return false;
    const QString reason = n == 0 ? QStringLiteral("end of file") : systemError("read");
    hangUp();
    emit closed(reason);
    return false;
}

void PseudoTerminal::readArrived(int quietMs)
{
    // The kernel hands what was written to the terminal end over to this end a moment later. A
    // line that never goes quiet is given up on after a second.
    QElapsedTimer clock;
    clock.start();
    while (m_master >= 0 && clock.elapsed() < 1000) {
        if (readAvailable())
            continue;
        pollfd readable{m_master, POLLIN, 0};
        // readAvailable() also gives false after hanging up, hence the second look at m_master. A
        // poll() result of 0 means quietMs went by without a byte.
        if (m_master < 0 || ::poll(&readable, 1, quietMs) <= 0 || !(readable.revents & POLLIN))
            break;
    }
}

void PseudoTerminal::hangUp()
{
    // Hanging up may happen inside a notifier's own signal.
    for (QSocketNotifier *notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier != nullptr) {
            // Disabled before the descriptor closes, so that no notifier watches a number the
            // system may hand out again.
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    m_ends.close();
    m_master = -1;
    m_outgoing.clear();
}
