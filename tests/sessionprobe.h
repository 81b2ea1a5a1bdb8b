// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The session's own steps, for the tests that drive them one by one, and a port that fails
// exactly when a test says.

#include "session/session.h"

#include <functional>
#include <QSerialPort>

class SessionProbe
{
public:
    static QString ReadINI(const Session &session, const QString &section, const QString &key,
                           const QString &fileName)
    {
        return session.m_lineSettings.ReadINI(section, key, fileName);
    }
    static bool WriteINI(Session &session, const QString &section, const QString &key,
                         const QString &value, const QString &fileName)
    {
        return session.m_lineSettings.WriteINI(section, key, value, fileName);
    }
    // As "Read Config" stores them, for the port given.
    static bool writeReadConfigSettings(Session &session, const QString &port)
    {
        return session.m_lineSettings.WriteCommSet(port, QStringLiteral("9600"),
                                                   QStringLiteral("1"), QStringLiteral("n"),
                                                   QStringLiteral("8"), QStringLiteral("0"),
                                                   QStringLiteral("2048"), QStringLiteral("2048"));
    }
    static bool START(Session &session) { return session.START(); }

    // The port fails as a pulled cable makes it fail: the control reports itself closed at once
    // and signals the failure one event-loop turn later.
    static void failPort(Session &session)
    {
        auto *port = session.MSComm1.findChild<QSerialPort *>();
        Q_ASSERT(port && port->isOpen());
        emit port->errorOccurred(QSerialPort::ResourceError);
    }
};

// A session whose port fails exactly as its n-th wait ends (counting from 1), before anything
// else is handled.
class FailsAtWait : public Session
{
public:
    using Session::Session;

    int failAfter = 0;
    int waits = 0;
    std::function<void()> beforeFailing; // optional

protected:
    void WaitMs(int ms) override
    {
        Session::WaitMs(ms);
        if (++waits != failAfter)
            return;
        if (beforeFailing)
            beforeFailing();
        SessionProbe::failPort(*this);
    }
};
