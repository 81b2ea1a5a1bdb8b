// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/lineassembly.h"

namespace LineAssembly {

void appendByte(QString &line, char byte)
{
    // Emptied without giving its memory back: the next line grows into it without allocating.
    if (byte == '\n') {
        line.truncate(0);
        return;
    }
    if (byte == '\r' || line.size() >= MaxLineLength)
        return;
    line.append(QChar(static_cast<uchar>(byte)));
}

Reply takeReply(QString &line)
{
    if (line.startsWith(u"SE"))
        return Reply::SetupMode;
    if (line.startsWith(u"OK")) {
        line.truncate(0);
        return Reply::Ack;
    }
    return Reply::None;
}

} // namespace LineAssembly
