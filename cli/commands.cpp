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
    // The command is a template argument, so each instantiation is a plain function with the
    // signature Command::run needs.
    return runWithPort(line, command);
}

// Designated initializers must follow the order in which Command declares its fields, which is why
// .takesAgainst comes after .run. A flag left out of a row is off. The help lists the commands in
// the order of these rows.
const Command commands[] = {
    {.name = "ports",
     .arguments = "",
     .summary = "the window's ports; those that do not open, with why",
     .run = withPort<commandPorts>},
    {.name = "read",
     .arguments = "[--port PORT] [-o FILE [--force]]",
     .summary = "read the tracker (restart it when asked) into a profile",
     .takesPort = true,
     .takesOutput = true,
     .run = withPort<commandRead>},
    {.name = "write",
     .arguments =
         "FILE [--port PORT] [--verify] [--connect [--repeat] | --dry-run [--against FILE]]",
     .summary = "check the profile FILE, then write it to the tracker",
     .files = 1,
     .takesPort = true,
     .takesVerify = true,
     .takesWriteModes = true,
     .run = withPort<commandWrite>,
     .takesAgainst = true},
    {.name = "exit",
     .arguments = "[--port PORT]",
     .summary = "tell the tracker to leave its set-up mode",
     .takesPort = true,
     .run = withPort<commandExit>},
    {.name = "defaults",
     .arguments = "[-o FILE [--force]]",
     .summary = "the factory settings as a profile",
     .takesOutput = true,
     .run = commandDefaults},
    {.name = "history",
     .arguments = "[CALLSIGN] [--last]",
     .summary = "the reads and writes kept, newest first",
     .run = commandHistory,
     .moreFiles = 1,
     .takesLast = true},
    {.name = "diff",
     .arguments = "FILE FILE",
     .summary = "the settings that differ between two profiles",
     .files = 2,
     .run = commandDiff},
};

} // namespace

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid for the whole run.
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
    // A command with empty arguments, such as ports, gets no trailing space.
    return u"norvo-cli "_s + QLatin1String(command.name) +
           (arguments.isEmpty() ? QString() : u" "_s + arguments);
}

QString commandList()
{
    QString list;
    for (const Command &command : commands) {
        // Drops the ten characters of "norvo-cli " that usageLine() puts first; the two must
        // change together.
        const QString line = u"  "_s + usageLine(command).mid(10);
        // Summaries start after 30 characters. The history line has 29 and is padded by one; the
        // defaults line has exactly 30, which would leave no gap, so its summary goes on the next
        // line.
        list += line.size() < 30 ? line.leftJustified(30) : line + u"\n"_s + QString(30, u' ');
        list += QLatin1String(command.summary) + u"\n"_s;
    }
    return list;
}
