// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QString>
#include <QStringList>

class IniFile;

// Where the session finds the device behind a port name, and which ports it looks for. The
// window resolves through the settings file's port map; norvo-cli also takes a device given on
// its command line, without writing it anywhere.
class PortResolver
{
public:
    virtual ~PortResolver() = default;

    // The device behind a port name such as "COM3" ("/dev/ttyUSB2"); empty when it has none.
    virtual QString device(const QString &portName) const = 0;
    // The port names to look for, in the order a list shows them.
    virtual QStringList ports() const = 0;
    // The file where a port without a device can be given one, for the message that says how.
    virtual QString mapFile() const = 0;
};

// The settings file's PortMap over the built-in map, looking for COM1 to COM16. The map is read
// at every look-up (parsed again only when the file changed), so an entry written while the
// program runs counts.
class SettingsFilePorts : public PortResolver
{
public:
    explicit SettingsFilePorts(const QString &settingsPath);
    ~SettingsFilePorts() override;

    QString device(const QString &portName) const override;
    QStringList ports() const override;
    QString mapFile() const override;

private:
    std::unique_ptr<IniFile> m_settings;
};
