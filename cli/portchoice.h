// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/inifile.h"
#include "session/portresolver.h"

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

    // Empty error when the port could be set up.
    QString prepare(const QString &port);

    // The port given with --port, under its port name; empty when none was given.
    QString port() const { return m_port; }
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
    QString m_device; // the device path given with --port, when it was one
};
