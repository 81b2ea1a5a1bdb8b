// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/writegroups.h"

#include <QByteArray>
#include <QList>

// What a write would put on the line, without a port: each send's bytes and the pause the write
// takes after it, in order. The same write loop runs over it as over the port.
class DryRunSink : public WriteSink
{
public:
    struct Send
    {
        QByteArray bytes;
        int pauseAfterMs = 0;
    };

    // As the port takes a text: one byte per character, refused whole when one has no byte.
    bool send(const QString &text) override;
    bool pause(int ms) override;

    const QList<Send> &sends() const { return m_sends; }
    // Pauses taken before anything was sent.
    int leadingPauseMs() const { return m_leadingPauseMs; }

    // A line per send, the bytes as the serial trace shows them and the pause after them:
    //   send "@09NORVO\x00\r\n" [40 30 39 4e 4f 52 56 4f 00 0d 0a] then 300 ms
    QByteArray listing() const;

private:
    QList<Send> m_sends;
    int m_leadingPauseMs = 0;
};
