// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The tracker's replies arrive a byte at a time; a line ends with LF, CR is dropped.
namespace LineAssembly {

// A line stops growing at this length until its LF: a real line is a few dozen characters,
// and noise on the line must neither grow memory nor make the per-byte decoding slow.
inline constexpr int MaxLineLength = 1024;

void appendByte(QString &line, char byte);

enum class Reply
{
    None,
    SetupMode,
    Ack
};
// A line beginning "SE" answers "@SETUP"; one beginning "OK" acknowledges settings and is
// emptied at once, so what follows starts a new line.
Reply takeReply(QString &line);

} // namespace LineAssembly
