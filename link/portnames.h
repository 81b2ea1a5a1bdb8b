// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QString>

class IniFile;

namespace PortNames {

// The ports the program looks for and lists: COM1 to COM16.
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

} // namespace PortNames
