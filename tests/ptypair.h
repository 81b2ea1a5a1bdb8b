#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal standing in for a serial cable: the program opens path(), the test plays the
// device at the far end. The terminal end is raw and held open here, so bytes the program sent
// stay readable after the program closed its port.
class PtyPair
{
public:
    PtyPair()
    {
        m_far = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_far < 0 || ::grantpt(m_far) != 0 || ::unlockpt(m_far) != 0)
            return;
        m_path = QString::fromLocal8Bit(::ptsname(m_far));
        m_near = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        termios raw{};
        if (m_near < 0 || ::tcgetattr(m_near, &raw) != 0)
            return;
        ::cfmakeraw(&raw);
        ::tcsetattr(m_near, TCSANOW, &raw);
    }
    ~PtyPair()
    {
        closeFarEnd();
        if (m_near >= 0)
            ::close(m_near);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_far >= 0 && m_near >= 0; }
    QString path() const { return m_path; }
    // The terminal end as this process holds it, for looking at its line settings.
    int terminalFd() const { return m_near; }

    bool write(const QByteArray &bytes)
    {
        return ::write(m_far, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // What the program sent: reads until count bytes came or nothing came for quietMs.
    QByteArray read(qsizetype count, int quietMs = 500)
    {
        QByteArray got;
        pollfd p{m_far, POLLIN, 0};
        while (got.size() < count && ::poll(&p, 1, quietMs) > 0 && (p.revents & POLLIN)) {
            char chunk[4096];
            const ssize_t n = ::read(m_far, chunk, sizeof chunk);
            if (n <= 0)
                break;
            got.append(chunk, n);
        }
        return got;
    }

    // The device goes away, as when a cable is pulled.
    void closeFarEnd()
    {
        if (m_far >= 0)
            ::close(m_far);
        m_far = -1;
    }

private:
    int m_far = -1;
    int m_near = -1;
    QString m_path;
};
