// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portnames.h"

#include <QSerialPortInfo>

namespace PortNames {

// Uses the system's COM names as the devices themselves, so the settings go unread; reported()
// keeps the names number() can parse, in the system's order, and leaves sorting to scanned().
QString device(int n, const IniFile *)
{
    return n < 1 ? QString() : name(n);
}

bool namesAreDevices()
{
    return true;
}

QList<int> reported()
{
    QList<int> numbers;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        const QString portName = info.portName().toUpper();
        if (const auto n = portName.startsWith(u"COM") ? number(portName) : std::nullopt)
            numbers.append(*n);
    }
    return numbers;
}

} // namespace PortNames
