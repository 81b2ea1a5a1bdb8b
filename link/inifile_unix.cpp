// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/inifile.h"
#include "link/inifile_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace IniSystem {

// Opens the settings file and takes its fingerprint with POSIX calls. openRegular() judges the
// descriptor it already holds, so a path swapped after an earlier look cannot slip in something
// else. stamp() gathers size, time and inode, which load() compares to decide whether to parse
// again.
const char NewFileLineEnd[] = "\n";

const QStandardPaths::StandardLocation SettingsLocation = QStandardPaths::AppConfigLocation;

Opened openRegular(const QString &path, QFile &file, QString *reason)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_NOCTTY keeps a terminal
    // from becoming the process's controlling one.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return Opened::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Opened::NotRegular;
    }
    // From here the QFile owns the descriptor and closes it.
    return file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle) ? Opened::Yes
                                                                      : Opened::Failed;
}

bool canWriteIn(const QDir &dir)
{
    return QFileInfo(dir.path()).isWritable();
}

} // namespace IniSystem

IniFile::Stamp IniFile::stamp() const
{
    Stamp s;
    struct stat st;
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
    // Only a regular file is ever parsed; anything else never matches a parsed file's stamp.
    if (!S_ISREG(st.st_mode))
        s.inode = ~quint64(0);
    return s;
}
