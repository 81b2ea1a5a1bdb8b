// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/dryrun.h"

#include "link/serialtrace.h"

// Records the sends and pauses of a write instead of performing them, and lists them as text in
// the order they came.
bool DryRunSink::send(const QString &text)
{
    // The whole text is checked before anything is appended, so a refused send leaves no trace in
    // the list.
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    m_sends.append({text.toLatin1(), 0});
    return true;
}

bool DryRunSink::pause(int ms)
{
    // Successive pauses add up: a send followed by pauses of 100 and 200 is listed with "then 300
    // ms".
    if (m_sends.isEmpty())
        m_leadingPauseMs += ms;
    else
        m_sends.last().pauseAfterMs += ms;
    return true;
}

QByteArray DryRunSink::listing() const
{
    QByteArray text;
    if (m_leadingPauseMs > 0)
        text += "wait " + QByteArray::number(m_leadingPauseMs) + " ms\n";
    for (const Send &send : m_sends) {
        text += "send \"" + SerialTrace::escaped(send.bytes).toLatin1() + "\" [" +
                SerialTrace::hex(send.bytes).toLatin1() + "] then " +
                QByteArray::number(send.pauseAfterMs) + " ms\n";
    }
    return text;
}
