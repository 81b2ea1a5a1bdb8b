// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portdescription.h"

#include <QSerialPortInfo>

QString describeDevice(const QString &devicePath, const QString &canonical)
{
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        // Windows names a port COM3 and its location \\.\COM3; a port map names a path.
        const QString location = info.systemLocation();
        if (location == devicePath || location == canonical || info.portName() == devicePath)
            return productAndMaker(info.description(), info.manufacturer());
    }
    return {};
}
