#include "link/lineassembly.h"

namespace LineAssembly {

void appendByte(QString &line, char byte)
{
    if (byte == '\n') {
        line.clear();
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
        line.clear();
        return Reply::Ack;
    }
    return Reply::None;
}

} // namespace LineAssembly
