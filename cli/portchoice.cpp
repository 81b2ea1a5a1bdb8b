// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/portchoice.h"

#include "cli/language.h"
#include "cli/terminalview.h"
#include "link/portnames.h"

#include <QFileInfo>

#include <set>

using namespace Qt::StringLiterals;

namespace {

const QString PortMap = u"PortMap"_s;

// The port numbers the settings file maps in PortMap, beyond those the built-in map knows.
QList<int> mappedPorts(const IniFile &settings)
{
    QList<int> numbers;
    for (const QString &key : settings.keys(PortMap)) {
        const auto n = PortNames::number(key.toUpper());
        if (n && key.startsWith(u"COM"_s, Qt::CaseInsensitive))
            numbers.append(*n);
    }
    return numbers;
}

QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

} // namespace

PortChoice::PortChoice(const QString &userSettings)
    : SettingsFilePorts(userSettings), m_settings(userSettings)
{
}

std::optional<QString> PortChoice::prepare(const QString &given)
{
    // Read as the window reads it: a FIFO, a device or a huge file is refused, not waited on,
    // and the tool goes on without it as the window does.
    m_settings.contents();
    if (m_settings.problem() != IniFile::Problem::None)
        tell(Language::say(u"%1 ; going on without it"_s, u"%1；不用它，继续"_s)
                 .arg(m_settings.problemString()));

    // Port names are matched without regard to case, as the port map's keys are. Where COMn is
    // the system's own name of a port (Windows), its other spellings, \\.\COM3 and COM3:, are
    // that name too; a path there is no port.
    QString port = given;
    const bool systemNames = PortNames::namesAreDevices();
    if (systemNames && port.startsWith(u"\\\\.\\"_s))
        port = port.mid(4);
    if (systemNames && port.endsWith(u':'))
        port.chop(1);
    if (port.startsWith(u"COM"_s, Qt::CaseInsensitive) && !port.contains(u'/'))
        port = u"COM"_s + port.mid(3);
    if (given.isEmpty() || (port.startsWith(u"COM"_s) && PortNames::number(port))) {
        m_port = port;
        return std::nullopt;
    }
    if (systemNames || !port.contains(u'/'))
        return systemNames
                   ? u"--port takes a port name (COM3, \\\\.\\COM3 or COM3:), not \"%1\""_s.arg(
                         given)
                   : u"--port takes a port name (COM3) or a device path (/dev/ttyUSB0), not "
                     u"\"%1\""_s.arg(given);

    // The port number that already stands for the device keeps its name in the session.
    m_pathGiven = port;
    for (const QString &name : knownPorts()) {
        const QString device = SettingsFilePorts::device(name);
        if (!device.isEmpty() && canonical(device) == canonical(port)) {
            m_port = name;
            return std::nullopt;
        }
    }
    int free = PortNames::ScannedPorts + 1;
    while (!SettingsFilePorts::device(PortNames::name(free)).isEmpty())
        ++free;
    m_port = PortNames::name(free);
    m_device = port;
    return std::nullopt;
}

QString PortChoice::device(const QString &portName) const
{
    if (!m_device.isEmpty() && portName == m_port)
        return m_device;
    return SettingsFilePorts::device(portName);
}

QStringList PortChoice::knownPorts() const
{
    std::set<int> numbers;
    for (int n : PortNames::scanned())
        numbers.insert(n);
    for (int n : mappedPorts(m_settings))
        numbers.insert(n);
    QStringList names;
    for (int n : numbers)
        names.append(PortNames::name(n));
    return names;
}
