// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QList>
#include <QString>

class IniFile;

namespace PortNames {

// The ports the program looks for and lists everywhere: COM1 to COM16 (see scanned()).
constexpr int ScannedPorts = 16;

// "COMn".
QString name(int n);

// The port chooser's text must begin with "COM"; anything else becomes "COM1".
QString applyRule(const QString &chooserText);

// The number in "COMn": the text from the fourth character on, as a whole number that fits in
// 16 bits. Nothing when it is no such number.
std::optional<int> number(const QString &portName);

// The device behind port n: the section PortMap of the settings file where it names COMn, else
// the built-in map (COM1-8 USB serial adapters, COM9-12 ACM modems, COM13-16 on-board ports).
// On Windows COMn is the device's own name. Empty when the number has no device.
QString device(int n, const IniFile *settings);

// True where COMn is the system's own name of a port (Windows): there is no port map, and a
// port has no device path of its own to name beside it.
bool namesAreDevices();

// The COMn numbers the system itself reports as ports (Windows); none where ports are devices
// of the built-in map.
QList<int> reported();

// The port numbers a scan tries: COM1-COM16, and on Windows any higher port the system reports
// (an adapter that Windows numbered COM17 or beyond), in order.
QList<int> scanned();

} // namespace PortNames
