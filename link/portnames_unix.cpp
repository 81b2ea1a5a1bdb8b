// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/inifile.h"
#include "link/portnames.h"

namespace PortNames {

// Turns port numbers into device paths: a PortMap entry that is not empty wins, then fixed ranges
// apply, each counting from zero, so COM9 gives /dev/ttyACM0 and an unmapped COM17 gives nothing.
QString device(int n, const IniFile *settings)
{
    if (n < 1)
        return {};
    if (settings) {
        const QString mapped = settings->read(QStringLiteral("PortMap"), name(n));
        if (!mapped.isEmpty())
            return mapped;
    }
    if (n <= 8)
        return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
    if (n <= 12)
        return QStringLiteral("/dev/ttyACM%1").arg(n - 9);
    if (n <= 16)
        return QStringLiteral("/dev/ttyS%1").arg(n - 13);
    return {};
}

bool namesAreDevices()
{
    return false;
}

QList<int> reported()
{
    return {};
}

} // namespace PortNames
