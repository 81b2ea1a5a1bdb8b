// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminalview.h"

#include "cli/consoletext.h"
#include "cli/language.h"

#include <cstdio>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

struct PortAlias
{
    QString portName;
    QString path;
};
PortAlias alias;

// The messages name a port and its device as "COM17 (/dev/x)" and "COM17（/dev/x）"; for a port
// known by its path both become the path, and the name alone too.
QString withPortCalledByPath(QString text)
{
    if (alias.portName.isEmpty())
        return text;
    text.replace(alias.portName + u" ("_s + alias.path + u')', alias.path);
    text.replace(alias.portName + u"（"_s + alias.path + u"）"_s, alias.path);
    text.replace(QRegularExpression(QRegularExpression::escape(alias.portName) + u"(?!\\d)"_s),
                 alias.path);
    return text;
}

} // namespace

void callPortBy(const QString &portName, const QString &path)
{
    alias = {portName, path};
}

void tell(const QString &text)
{
    // Every line names the program, so that a line picked out of a script's log still says
    // whose it is.
    QStringList lines;
    for (const QString &line : withPortCalledByPath(text).split(u'\n'))
        lines.append(u"norvo-cli: "_s + line);
    ConsoleText::writeError(lines.join(u'\n'));
}

void printData(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void TerminalView::showStatus(const QString &text)
{
    if (m_quiet)
        return;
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
    tell(fresh);
}

void TerminalView::showProgress(const QString &, int attempt, int tries)
{
    if (m_quiet)
        return;
    if (attempt == 1 && m_askForRestart)
        tell(Language::say(u"restart the tracker now; it is called every half second, %1 times"_s,
                           u"请立刻重新启动设备；每半秒呼叫一次，共%1次"_s)
                 .arg(tries));
    tell(Language::say(u"Connection %1/%2…"_s, u"连接第%1/%2次……"_s).arg(attempt).arg(tries));
    m_lastShown.clear();
}
