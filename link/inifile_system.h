// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStandardPaths>
#include <QString>

class QDir;
class QFile;

// What the settings file does differently by system, in inifile_unix.cpp and
// inifile_windows.cpp (IniFile::stamp() is there too).
namespace IniSystem {

// The line end of a new file: the system's own.
extern const char NewFileLineEnd[];

// Where a user's settings go when the program's own folder takes no file.
extern const QStandardPaths::StandardLocation SettingsLocation;

enum class Opened
{
    Yes,
    NotRegular, // a FIFO, a device or a folder, found so once open
    Failed,     // `reason` says why, or the file's own error does
};
// Opens a file for reading without waiting on it, and only while it is a regular file: the file
// may have been swapped since it was looked at.
Opened openRegular(const QString &path, QFile &file, QString *reason);

// Whether this user may make files in a folder.
bool canWriteIn(const QDir &dir);

} // namespace IniSystem
