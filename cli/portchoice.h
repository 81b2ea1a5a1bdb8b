// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/inifile.h"
#include "session/portresolver.h"

#include <optional>
#include <QString>
#include <QStringList>

class History;
class SerialTrace;

// The ports of the user's settings file, and a device named with --port under a port name of
// its own. Nothing is written anywhere: the device stays in memory, and the sessions keep their
// line settings in memory, so a shell tool never changes what the window remembers.
class PortChoice : public SettingsFilePorts
{
public:
    explicit PortChoice(const QString &userSettings);

    // The port --port gives (empty: none given) set up under its port name. The usage error
    // to tell when the value names no port; nothing when it is set up.
    std::optional<QString> prepare(const QString &given);

    // The port given with --port, under its port name, else the one the window used last as
    // it was when the run began; empty when there is neither.
    QString port() const { return m_port; }
    // Without --port: the port the window used last, taken once, so that every session of the
    // run talks to the same port whatever the window does meanwhile.
    void setRemembered(const QString &port)
    {
        if (m_port.isEmpty())
            m_port = port;
    }
    // The device path --port gave, by which messages call the port; empty for a port name.
    QString devicePath() const { return m_pathGiven; }
    // --trace: every session of the run records its port here; nullptr without.
    SerialTrace *trace() const { return m_trace; }
    void setTrace(SerialTrace *trace) { m_trace = trace; }
    // Where every session of the run keeps its successful reads and writes; nullptr: nowhere.
    History *history() const { return m_history; }
    void setHistory(History *history) { m_history = history; }

    QString device(const QString &portName) const override;

private:
    // The window's ports and the ones the settings file maps beyond them.
    QStringList knownPorts() const;

    SerialTrace *m_trace = nullptr;
    History *m_history = nullptr;
    IniFile m_settings;
    QString m_port;
    QString m_device;    // the device path given with --port, when no port number had it
    QString m_pathGiven; // the device path given with --port, whether or not one had it
};
