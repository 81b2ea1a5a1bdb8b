// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/inifile.h"
#include "link/inifile_system.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace IniSystem {

// Notepad and the editors of Windows users expect CR LF.
const char NewFileLineEnd[] = "\r\n";

// Windows keeps a user's program settings in %APPDATA% (the roaming profile).
const QStandardPaths::StandardLocation SettingsLocation = QStandardPaths::AppDataLocation;

// A FIFO or a device cannot be named by a path that is a file here.
Opened openRegular(const QString &path, QFile &file, QString *)
{
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? Opened::Yes : Opened::Failed;
}

// A folder's read-only flag says nothing of who may write in it (Program Files): making a file
// there tells.
bool canWriteIn(const QDir &dir)
{
    QTemporaryFile probe(dir.filePath(QStringLiteral(".norvo-probe-XXXXXX")));
    return probe.open();
}

} // namespace IniSystem

IniFile::Stamp IniFile::stamp() const
{
    Stamp s;
    const QFileInfo info(m_path);
    if (!info.exists())
        return s;
    s.exists = true;
    s.size = info.size();
    s.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return s;
}
