// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portdescription.h"

#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <libudev.h>
#else
#include <QSerialPortInfo>
#endif

namespace {

// "product (maker)", or whichever of the two is known.
QString productAndMaker(QString product, const QString &maker)
{
    if (!maker.isEmpty() && !product.contains(maker))
        product = product.isEmpty() ? maker : product + QStringLiteral(" (") + maker + u')';
    return product;
}

#ifdef Q_OS_LINUX
// udev keeps the words with underscores for blanks; they are shown as Qt's serial port list
// shows them, with blanks.
QString udevWords(udev_device *device, const char *property)
{
    return QString::fromLatin1(udev_device_get_property_value(device, property))
        .replace(u'_', u' ');
}
#endif

} // namespace

QString describePort(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return {};
    // A port map may name a device by one of its stable links (/dev/serial/by-id/...).
    const QString canonical = QFileInfo(devicePath).canonicalFilePath();
#ifdef Q_OS_LINUX
    // Only this device's own udev entry is read: walking every tty of the system to find it costs
    // more than the whole port scan. A device node straight under /dev is the only kind a tty
    // entry is named after (a pseudo-terminal under /dev/pts has none).
    const QString node = canonical.isEmpty() ? devicePath : canonical;
    const QString name = node.mid(5);
    if (!node.startsWith(u"/dev/") || name.isEmpty() || name.contains(u'/'))
        return {};
    udev *context = udev_new();
    if (!context)
        return {};
    QString text;
    if (udev_device *device = udev_device_new_from_subsystem_sysname(
            context, "tty", name.toLocal8Bit().constData())) {
        text = productAndMaker(udevWords(device, "ID_MODEL"), udevWords(device, "ID_VENDOR"));
        udev_device_unref(device);
    }
    udev_unref(context);
    return text;
#else
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        // Windows names a port COM3 and its location \\.\COM3; a port map names a path.
        const QString location = info.systemLocation();
        if (location == devicePath || location == canonical || info.portName() == devicePath)
            return productAndMaker(info.description(), info.manufacturer());
    }
    return {};
#endif
}
