// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the system knows of the serial device at a path (for a USB adapter its product and
// maker), for showing beside a port name; empty when it knows nothing, as for a pseudo-terminal.
QString describePort(const QString &devicePath);
