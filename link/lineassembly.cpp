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

namespace {

// Asked after every received byte: two compares, not a string search.
bool startsWith(const QString &line, char16_t first, char16_t second)
{
    return line.size() >= 2 && line[0] == first && line[1] == second;
}

} // namespace

Reply takeReply(QString &line)
{
    if (startsWith(line, u'S', u'E'))
        return Reply::SetupMode;
    if (startsWith(line, u'O', u'K')) {
        line.truncate(0);
        return Reply::Ack;
    }
    return Reply::None;
}

} // namespace LineAssembly
