// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminalview.h"

#include "link/consoletext.h"

using namespace Qt::StringLiterals;

void tell(const QString &text)
{
    ConsoleText::writeError(u"norvo-cli: "_s + text);
}

void TerminalView::showStatus(const QString &text)
{
    // The status display's lines end in CR LF; a terminal takes plain line feeds. The same text
    // again (a read appends to what it showed) is not repeated.
    QString shown = text.trimmed();
    shown.replace(u"\r\n"_s, u"\n"_s);
    if (shown.isEmpty() || shown == m_lastShown)
        return;
    QString fresh = shown;
    if (shown.startsWith(m_lastShown + u'\n'))
        fresh = shown.mid(m_lastShown.size() + 1);
    m_lastShown = shown;
    ConsoleText::writeError(fresh);
}

void TerminalView::showProgress(const QString &, int attempt, int tries)
{
    ConsoleText::writeError(u"Connection %1/%2…"_s.arg(attempt).arg(tries));
    m_lastShown.clear();
}
