// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include "cli/portsetup.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// A command that talks to a tracker, as the table runs it.
template <TrackerCommand command> Status withPort(const CommandLine &line)
{
    return runWithPort(line, command);
}

const Command commands[] = {
    {"ports", "", "the window's ports; those that do not open, with why", 0, false, false, false,
     false, withPort<commandPorts>},
    {"read", "[--port PORT] [-o FILE [--force]]",
     "read the tracker (restart it when asked) into a profile", 0, true, true, false, false,
     withPort<commandRead>},
    {"write", "FILE [--port PORT] [--verify] [--connect [--repeat] | --dry-run [--against FILE]]",
     "check the profile FILE, then write it to the tracker", 1, true, false, true, true,
     withPort<commandWrite>, 0, false, true},
    {"exit", "[--port PORT]", "tell the tracker to leave its set-up mode", 0, true, false, false,
     false, withPort<commandExit>},
    {"defaults", "[-o FILE [--force]]", "the factory settings as a profile", 0, false, true, false,
     false, commandDefaults},
    {"history", "[CALLSIGN] [--last]", "the reads and writes kept, newest first", 0, false, false,
     false, false, commandHistory, 1, true},
    {"diff", "FILE FILE", "the settings that differ between two profiles", 2, false, false, false,
     false, commandDiff},
};

} // namespace

const Command *findCommand(const QString &name)
{
    const auto *found =
        std::find_if(std::begin(commands), std::end(commands),
                     [&](const Command &c) { return name == QLatin1String(c.name); });
    return found == std::end(commands) ? nullptr : found;
}

QString usageLine(const Command &command)
{
    const QString arguments = QLatin1String(command.arguments);
    return u"norvo-cli "_s + QLatin1String(command.name) +
           (arguments.isEmpty() ? QString() : u" "_s + arguments);
}

QString commandList()
{
    QString list;
    for (const Command &command : commands) {
        const QString line = u"  "_s + usageLine(command).mid(10);
        list += line.size() < 30 ? line.leftJustified(30) : line + u"\n"_s + QString(30, u' ');
        list += QLatin1String(command.summary) + u"\n"_s;
    }
    return list;
}
