// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ConsoleText {

// A line of text on the standard error, as the console or terminal behind it shows characters:
// the locale's encoding on Unix; on Windows the console's own wide characters (so Chinese text
// is readable whatever its code page), or UTF-8 when the standard error is a file or a pipe.
void writeError(const QString &line);

} // namespace ConsoleText
