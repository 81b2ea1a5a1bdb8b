// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/inifile.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Windows has neither FIFOs nor /dev/zero: those kinds are Unix-only.
inline bool canMakeRefusedFile(const QString &kind)
{
#ifdef Q_OS_UNIX
    Q_UNUSED(kind);
    return true;
#else
    return kind != u"fifo" && kind != u"zero";
#endif
}

// A settings file of a kind the program refuses, made at path: "fifo", "zero" (a link to
// /dev/zero), "directory", or "large" (one byte over the bound). Returns what a large file holds.
inline QByteArray makeRefusedFile(const QString &kind, const QString &path)
{
    QByteArray large = "[DURUzuv]\npar5=COM7\n";
    large.append(IniFile::MaxSize + 1 - large.size(), ';');
    bool made = false;
    if (!canMakeRefusedFile(kind))
        made = false;
#ifdef Q_OS_UNIX
    else if (kind == u"fifo")
        made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
    else if (kind == u"zero")
        made = QFile::link(QStringLiteral("/dev/zero"), path);
    else if (kind == u"directory")
        made = QDir().mkdir(path);
    else if (QFile file(path); file.open(QIODevice::WriteOnly))
        made = file.write(large) == large.size();
    if (!made)
        qFatal("cannot make a %s at %s", qPrintable(kind), qPrintable(path));
    return large;
}
