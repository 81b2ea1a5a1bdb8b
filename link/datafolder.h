// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the program keeps a folder of files it makes for the user (the history of reads and
// writes). On Linux and macOS: in the user's data folder (~/.local/share/norvo-config/NAME).
// On Windows: in %APPDATA%\norvo-config\NAME, except for a program that keeps its settings file
// beside itself (the portable zip), which keeps the folder beside that file when it takes files
// there. The folder is not made; settingsPath is the settings file in use.
namespace DataFolder {
QString locate(const QString &name, const QString &settingsPath);
}
