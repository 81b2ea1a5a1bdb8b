// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the system knows of the serial device at a path (for a USB adapter its product and
// maker), for showing beside a port name; empty when it knows nothing, as for a pseudo-terminal.
QString describePort(const QString &devicePath);

// What describePort() asks the system, per system (portdescription_udev.cpp on Linux,
// portdescription_qt.cpp elsewhere): the device by its path as given and as resolved (empty when
// it does not resolve).
QString describeDevice(const QString &devicePath, const QString &canonical);

// "product (maker)", or whichever of the two is known.
QString productAndMaker(QString product, const QString &maker);
