// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/sessionview.h"

#include <QByteArray>
#include <QString>

// The session's view on a terminal: statuses go to stderr as the window would show them, a
// read's tries as "Connection 3/20…", and every question is answered yes (the command line was
// the question). The buttons have no face here.
class TerminalView : public SessionView
{
public:
    explicit TerminalView(QString port) : m_port(std::move(port)) {}

    void showStatus(const QString &text) override;
    void showProgress(const QString &status, int attempt, int tries) override;
    void setReadCaption(const QString &) override {}
    void setReadEnabled(bool) override {}
    void setWriteEnabled(bool) override {}
    QString portText() const override { return m_port; }
    void setPortText(const QString &text) override { m_port = text; }
    bool ask(const QString &) override { return true; }

    // While waiting for the next tracker, the calls that go unanswered are not told one by one.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // A read that calls a tracker not yet in its set-up mode: the user is asked to restart it
    // once the port is open and the first call goes out, not before (the port may not open).
    void askForRestartWhenCalling() { m_askForRestart = true; }

private:
    bool m_quiet = false;
    bool m_askForRestart = false;
    QString m_port;
    QString m_lastShown;
};

// A message to stderr, the program's name in front of each of its lines.
void tell(const QString &text);
// Data (a profile, the port list, the differences a verify found) to stdout, as it is.
void printData(const QByteArray &bytes);

// The port the session knows as portName (COM17) was given on the command line as the device
// path: every message from here on calls it by that path, which is how the user knows it.
void callPortBy(const QString &portName, const QString &path);
