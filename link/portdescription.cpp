// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portdescription.h"

#include <QFileInfo>

QString productAndMaker(QString product, const QString &maker)
{
    if (!maker.isEmpty() && !product.contains(maker))
        product = product.isEmpty() ? maker : product + QStringLiteral(" (") + maker + u')';
    return product;
}

QString describePort(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return {};
    // A port map may name a device by one of its stable links (/dev/serial/by-id/...).
    return describeDevice(devicePath, QFileInfo(devicePath).canonicalFilePath());
}
