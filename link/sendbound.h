// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// How long a send may take to reach the line: its time on the line twice over, plus a slack. A
// port that holds bytes longer (flow control stopped, device stuck) fails the send instead of
// freezing the window.
namespace SendBound {

constexpr int SlackMs = 500;

// Milliseconds the line needs for this many bytes, with ten bits per byte on the wire.
constexpr qint64 lineTimeMs(qint64 bytes, qint32 baudRate)
{
    return baudRate > 0 ? bytes * 10 * 1000 / baudRate + 1 : 0;
}

constexpr qint64 allowedMs(qint64 bytes, qint32 baudRate)
{
    return SlackMs + 2 * lineTimeMs(bytes, baudRate);
}

} // namespace SendBound
