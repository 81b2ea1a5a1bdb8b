// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/portresolver.h"

#include "link/inifile.h"
#include "link/portnames.h"

// Turns port names into numbers and back through PortNames, lending its one owned IniFile to each
// device look-up.
SettingsFilePorts::SettingsFilePorts(const QString &settingsPath)
    : m_settings(std::make_unique<IniFile>(settingsPath))
{
}

// Defaulted here, where IniFile is complete; the header only forward-declares it, and unique_ptr
// could not delete it there.
SettingsFilePorts::~SettingsFilePorts() = default;

QString SettingsFilePorts::device(const QString &portName) const
{
    // A name without a number yields an empty device before the map is consulted.
    const auto number = PortNames::number(portName);
    return number ? PortNames::device(*number, m_settings.get()) : QString();
}

QStringList SettingsFilePorts::ports() const
{
    QStringList names;
    for (int n : PortNames::scanned())
        names.append(PortNames::name(n));
    return names;
}

QString SettingsFilePorts::mapFile() const
{
    return m_settings->path();
}
