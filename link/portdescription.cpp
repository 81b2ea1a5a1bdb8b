#include "link/portdescription.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QString describePort(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return {};
    // A port map may name a device by one of its stable links (/dev/serial/by-id/...).
    const QString canonical = QFileInfo(devicePath).canonicalFilePath();
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        const QString location = info.systemLocation();
        if (location != devicePath && location != canonical)
            continue;
        QString text = info.description();
        const QString maker = info.manufacturer();
        if (!maker.isEmpty() && !text.contains(maker))
            text = text.isEmpty() ? maker : text + QStringLiteral(" (") + maker + QLatin1Char(')');
        return text;
    }
    return {};
}
