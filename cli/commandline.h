// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/exitstatus.h"

#include <memory>
#include <optional>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class History;
class SerialTrace;
struct Command;

// What a write does besides writing.
struct WriteModes
{
    bool verify = false;
    bool dryRun = false;
    bool connect = false; // call the tracker first and let it go after
    bool repeat = false;  // tracker after tracker
};

// The options every command shares, the command and its FILE, checked against what the command
// table says each command takes.
class CommandLine
{
public:
    CommandLine();
    ~CommandLine();

    // The arguments read, and the language of the messages chosen. The status to end with when
    // the run ends here: --help, --version, or a usage error (told).
    std::optional<Status> parse(const QStringList &arguments);
    QString commandName() const;
    // A usage error (told) when the command is given what it does not take.
    std::optional<Status> check(const Command &command) const;
    // The files the command line names, before anything else is done: the trace opened, so that
    // one that cannot be kept stops the run early, and the place -o names checked. The status
    // to end with (told) when one of them fails.
    std::optional<Status> openFiles();

    QString file() const; // the profile FILE
    // Every FILE (or CALLSIGN) after the command.
    QStringList files() const;
    bool last() const;
    QString against() const;
    QString output() const;
    bool force() const;
    QString port() const;
    // --settings, else the window's settings file.
    QString settingsFile() const;
    WriteModes writeModes() const;
    // Every session of the run records its port here; nullptr without --trace.
    SerialTrace *trace() const { return m_trace.get(); }
    // Where every successful read and write of the run is kept (off with --no-history).
    History *history() const { return m_history.get(); }

private:
    QCommandLineParser m_parser;
    const QCommandLineOption m_help;
    const QCommandLineOption m_version, m_port, m_out, m_force, m_verify, m_settings, m_traceFile,
        m_dryRun, m_connect, m_repeat, m_lang, m_noHistory, m_last, m_against;
    std::unique_ptr<SerialTrace> m_trace;
    std::unique_ptr<History> m_history;
    QStringList m_arguments; // as the program was started, its own path first
};

// A usage error told: the problem, then the command's usage line, or without one where to look.
Status usageError(const QString &problem, const QString &usage = {});
