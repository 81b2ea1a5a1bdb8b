// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clisession.h"

#include "cli/interrupt.h"
#include "cli/portchoice.h"

// Sets up a command's session on the port its choice holds and runs reads through it, interrupt
// and Enter signals becoming stop() calls.
CliSession::CliSession(PortChoice &choice, FieldAccess &fields, bool quiet)
    : m_view(choice.port()),
      m_session(choice.mapFile(), choice, fields, m_view, Session::Storage::Memory)
{
    m_view.setQuiet(quiet);
    m_session.setTrace(choice.trace());
    m_session.setHistory(choice.history());
}

void stopOnInterrupt(Session &session, InterruptWatch &watch)
{
    // With the session as context object the connection ends when it is destroyed, so a watch that
    // outlives it calls nothing dangling.
    QObject::connect(&watch, &InterruptWatch::interrupted, &session,
                     [&session] { session.stop(); });
}

Session::Error readInto(FieldAccess &fields, PortChoice &choice, InterruptWatch &watch,
                        bool askForRestart, bool quiet, EnterWatch *enter)
{
    CliSession session(choice, fields, quiet);
    if (askForRestart)
        session.view().askForRestartWhenCalling();
    stopOnInterrupt(*session, watch);
    if (enter)
        QObject::connect(enter, &EnterWatch::pressed, &*session, [&session] { session->stop(); });
    // An interrupt signalled before the connection above never reaches it, so it is asked for
    // here, before the read starts.
    if (watch.wasInterrupted())
        return Session::Error::Stopped;
    return session->read();
}
