// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/ptyends.h"

#include <QByteArray>
#include <QString>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal standing in for a serial cable: the program opens path(), the test plays the
// device at the far end. The terminal end is raw and held open here, so bytes the program sent
// stay readable after the program closed its port.
class PtyPair
{
public:
    PtyPair() { m_ends.open(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_ends.master() >= 0 && m_ends.terminal() >= 0; }
    QString path() const { return m_ends.path(); }
    // The terminal end as this process holds it, for looking at its line settings.
    int terminalFd() const { return m_ends.terminal(); }

    bool write(const QByteArray &bytes)
    {
        return ::write(m_ends.master(), bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Waits until what was written can be read at the terminal end, without reading it: the
    // system hands a pseudo-terminal's bytes across a moment after the write.
    bool readableAtTerminal(int timeoutMs = 2000)
    {
        pollfd p{m_ends.terminal(), POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
    }

    // What the program sent: reads until count bytes came or nothing came for quietMs.
    QByteArray read(qsizetype count, int quietMs = 500)
    {
        QByteArray got;
        pollfd p{m_ends.master(), POLLIN, 0};
        while (got.size() < count && ::poll(&p, 1, quietMs) > 0 && (p.revents & POLLIN)) {
            char chunk[4096];
            const ssize_t n = ::read(m_ends.master(), chunk, sizeof chunk);
            if (n <= 0)
                break;
            got.append(chunk, n);
        }
        return got;
    }

    // The device goes away, as when a cable is pulled.
    void closeFarEnd() { m_ends.closeMaster(); }

private:
    PtyEnds m_ends;
};
