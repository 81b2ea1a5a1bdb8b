// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/consoletext.h"

#include <cstdio>
#include <windows.h>

namespace ConsoleText {

// Writes the line as wide characters when standard error is a console, and as UTF-8 bytes
// otherwise; GetConsoleMode failing is what tells a file or pipe from a console.
void writeError(const QString &line)
{
    const QString text = line + u'\n';
    const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle && ::GetConsoleMode(handle, &mode)) {
        // WriteConsoleW bypasses stdio, so bytes still buffered there must go out first to keep
        // the order.
        std::fflush(stderr);
        DWORD written = 0;
        ::WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()),
                        &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace ConsoleText
