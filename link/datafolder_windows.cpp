// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString DataFolder::locate(const QString &name, const QString &settingsPath)
{
    const QString settingsFolder = QFileInfo(settingsPath).absolutePath();
    const bool portable = !settingsPath.isEmpty() &&
                          QDir(settingsFolder) == QDir(QCoreApplication::applicationDirPath());
    if (portable) {
        const QDir beside(QDir(settingsFolder).filePath(name));
        // Takes files: made if need be, and a file made in it (a folder's read-only mark says
        // nothing on Windows).
        if (beside.mkpath(QStringLiteral("."))) {
            QTemporaryFile probe(beside.filePath(QStringLiteral(".norvo-probe-XXXXXX")));
            if (probe.open())
                return beside.path();
        }
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(name);
}
