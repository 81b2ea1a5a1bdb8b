// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/consoletext.h"

#include <cstdio>

namespace ConsoleText {

// Encodes the line with its newline, writes both in one call and flushes them at once.
void writeError(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace ConsoleText
