#include "link/lineassembly.h"

namespace LineAssembly {
void appendByte(QString &, char) {}
Reply takeReply(QString &) { return Reply::None; }
} // namespace LineAssembly
