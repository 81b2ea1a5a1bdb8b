// SPDX-License-Identifier: GPL-3.0-or-later
// The serial control on Windows: the port's name is the device, there are no lock files and no
// access groups, and the drain watches the driver's output queue.
#include "link/sendbound.h"
#include "link/serialcontrol.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <algorithm>
#include <windows.h>

bool SerialControl::checkDevice(const QString &)
{
    return true;
}

// Windows says "access denied" for a port that another program holds; rights are no matter of
// a serial port's user there.
bool SerialControl::explainNoAccess(const QString &)
{
    return false;
}

bool SerialControl::explainNotSerial(const QString &)
{
    return false;
}

bool SerialControl::checkLock(bool)
{
    return true;
}

// The write has completed once the driver holds the bytes; its output queue tells when they have
// left. Not FlushFileBuffers: it waits without bound while flow control holds the line.
bool SerialControl::drain(qint64)
{
    const HANDLE handle = m_port->handle();
    DWORD errors = 0;
    COMSTAT status = {};
    if (!::ClearCommError(handle, &errors, &status) || status.cbOutQue == 0)
        return true;
    QElapsedTimer clock;
    clock.start();
    const qint64 allowedMs = SendBound::allowedMs(status.cbOutQue, m_baudRate);
    while (status.cbOutQue > 0) {
        if (clock.elapsed() > allowedMs) {
            ::PurgeComm(handle, PURGE_TXCLEAR);
            return false;
        }
        ::Sleep(
            DWORD(std::clamp<qint64>(SendBound::lineTimeMs(status.cbOutQue, m_baudRate), 1, 20)));
        if (!::ClearCommError(handle, &errors, &status))
            break;
    }
    return true;
}

// Qt Serial Port's close cancels the port's overlapped operations (the wait for line events, a
// read) without waiting for them to end, as CancelIo allows, and the system completes them later
// into the port's own memory: their status, their byte count, the events seen. Freed at once,
// that memory holds other objects by then; under Wine a read crashed at its end (an access
// violation at a small address) or failed to save its profile with "No error". So a closed port
// is never freed while the program runs, and each open has a port of its own: a few kilobytes
// per open.
void SerialControl::retirePort()
{
    m_port->disconnect(this);
    m_port->setParent(nullptr);
    newPort();
}
