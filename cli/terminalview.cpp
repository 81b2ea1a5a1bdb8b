// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminalview.h"

#include "cli/language.h"

#include <cstdio>

using namespace Qt::StringLiterals;

void tell(const QString &text)
{
    std::fprintf(stderr, "norvo-cli: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TerminalView::showStatus(const QString &text)
{
    // The status display's lines end in CR LF; a terminal takes plain line feeds. The same text
    // again (a read appends to what it showed) is not repeated.
    QString shown = Language::select(text).trimmed();
    shown.replace(u"\r\n"_s, u"\n"_s);
    if (shown.isEmpty() || shown == m_lastShown)
        return;
    QString fresh = shown;
    if (shown.startsWith(m_lastShown + u'\n'))
        fresh = shown.mid(m_lastShown.size() + 1);
    m_lastShown = shown;
    std::fprintf(stderr, "%s\n", fresh.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TerminalView::showProgress(const QString &, int attempt, int tries)
{
    const QString line = Language::say(u"Connection %1/%2…"_s, u"连接第%1/%2次……"_s)
                             .arg(attempt)
                             .arg(tries);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    m_lastShown.clear();
}
