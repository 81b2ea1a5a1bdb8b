// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/exitstatus.h"

#include <QString>

class CommandLine;
class InterruptWatch;
class PortChoice;

// A command, with what it takes. The table of them writes the help and every usage message.
struct Command
{
    const char *name;
    const char *arguments; // as the usage line shows them
    const char *summary;
    int files = 0;
    bool takesPort = false;
    bool takesOutput = false;
    bool takesVerify = false;
    bool takesWriteModes = false; // --dry-run, --connect, --repeat
    Status (*run)(const CommandLine &line) = nullptr;
    int moreFiles = 0; // arguments it may take beyond `files` (a CALLSIGN)
    bool takesLast = false;
    bool takesAgainst = false; // --against, with --dry-run
};

// The command of that name; nullptr when there is none.
const Command *findCommand(const QString &name);
// "norvo-cli write FILE [--port PORT] …"
QString usageLine(const Command &command);
// Every command's usage and summary, as the help lists them.
QString commandList();

// The commands, each in cmd_<name>.cpp. Those that talk to a tracker are given its port and the
// watch for Ctrl+C.
Status commandPorts(const CommandLine &line, PortChoice &choice, InterruptWatch &watch);
Status commandRead(const CommandLine &line, PortChoice &choice, InterruptWatch &watch);
Status commandWrite(const CommandLine &line, PortChoice &choice, InterruptWatch &watch);
Status commandExit(const CommandLine &line, PortChoice &choice, InterruptWatch &watch);
Status commandDefaults(const CommandLine &line);
Status commandHistory(const CommandLine &line);
Status commandDiff(const CommandLine &line);
