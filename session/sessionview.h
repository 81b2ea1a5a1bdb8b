// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the conversation needs of its front end besides the fields: the window shows these with
// its status display, its buttons, its port chooser and a question box; the command line with its
// terminal.
class SessionView
{
public:
    virtual ~SessionView() = default;

    // A Chinese line and an English line, separated by CR LF (sometimes more lines).
    virtual void showStatus(const QString &text) = 0;
    // The read button's caption: "Read Config", or "Stop" while a read may be stopped.
    virtual void setReadCaption(const QString &caption) = 0;
    virtual void setReadEnabled(bool enabled) = 0;
    virtual void setWriteEnabled(bool enabled) = 0;
    // The port chooser's text as the user left it, and the text the port-name rule makes of it.
    virtual QString portText() const = 0;
    virtual void setPortText(const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool ask(const QString &question) = 0;
    // A read's try to reach the tracker (attempt 1 to tries), with the status that tells of it.
    // The window shows that status; a terminal may say it its own way.
    virtual void showProgress(const QString &status, int attempt, int tries)
    {
        Q_UNUSED(attempt);
        Q_UNUSED(tries);
        showStatus(status);
    }
};
