// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portdescription.h"

#include <libudev.h>

namespace {

// udev keeps the words with underscores for blanks; they are shown as Qt's serial port list
// shows them, with blanks.
QString udevWords(udev_device *device, const char *property)
{
    return QString::fromLatin1(udev_device_get_property_value(device, property))
        .replace(u'_', u' ');
}

} // namespace

// Only this device's own udev entry is read: walking every tty of the system to find it costs
// more than the whole port scan. A device node straight under /dev is the only kind a tty entry
// is named after (a pseudo-terminal under /dev/pts has none).
QString describeDevice(const QString &devicePath, const QString &canonical)
{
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
}
