// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/terminalview.h"
#include "session/session.h"

class EnterWatch;
class FieldAccess;
class InterruptWatch;
class PortChoice;

// One command's conversation: the fields in memory, the terminal as its view, the line settings
// kept in memory, on the port the choice holds for the whole run.
class CliSession
{
public:
    CliSession(PortChoice &choice, FieldAccess &fields, bool quiet = false);
    Session &operator*() { return m_session; }
    Session *operator->() { return &m_session; }
    TerminalView &view() { return m_view; }

private:
    TerminalView m_view;
    Session m_session;
};

// Ctrl+C stops a running read as the window's "Stop" does, and a running write at its next
// pause.
void stopOnInterrupt(Session &session, InterruptWatch &watch);

// A read into the fields, Ctrl+C stopping it (and Enter, when given a watch of it).
Session::Error readInto(FieldAccess &fields, PortChoice &choice, InterruptWatch &watch,
                        bool askForRestart = false, bool quiet = false,
                        EnterWatch *enter = nullptr);
