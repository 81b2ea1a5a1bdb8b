// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/datafolder.h"

#include <QDir>
#include <QStandardPaths>

// Builds the per-user folder's path from the name alone.
QString DataFolder::locate(const QString &name, const QString &)
{
    // An absolute name would come back unchanged, outside the data folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(name);
}
