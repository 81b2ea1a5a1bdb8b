// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ptyends.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// Builds the pair in the order the system needs: master, unlocking, then the terminal end, which
// is set raw at 9600 baud. Each step that fails leaves through failWith(), which saves errno's
// text before close() can change it and leaves both ends at -1.
bool PtyEnds::failWith(const char *what)
{
    m_error =
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
    close();
    return false;
}

bool PtyEnds::open(int masterFlags)
{
    close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY | masterFlags);
    if (m_master < 0)
        return failWith("posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return failWith("grantpt/unlockpt");
    const char *name = ptsname(m_master);
    if (name == nullptr)
        return failWith("ptsname");
    m_path = QString::fromLocal8Bit(name);

    m_terminal = ::open(name, O_RDWR | O_NOCTTY);
    if (m_terminal < 0)
        return failWith("open terminal end");
    termios raw{};
    if (tcgetattr(m_terminal, &raw) != 0)
        return failWith("tcgetattr");
    // Without raw mode the terminal would echo input back to the master, hold it until a line end
    // and turn CR into LF.
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    if (tcsetattr(m_terminal, TCSANOW, &raw) != 0)
        return failWith("tcsetattr");
    return true;
}

void PtyEnds::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyEnds::close()
{
    if (m_terminal >= 0)
        ::close(m_terminal);
    m_terminal = -1;
    closeMaster();
}
