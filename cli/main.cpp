// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli: the conversation with the tracker from a shell. Messages go to stderr,
// data (a profile, the port list, the differences a verify found) to stdout, and the exit status
// tells what kind of failure ended it. Each command is in cmd_<name>.cpp.
#include "cli/commandline.h"
#include "cli/commands.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same settings file as the window's, in the same place.
    QCoreApplication::setApplicationName(u"norvo-config"_s);
    QCoreApplication::setApplicationVersion(u"" NORVO_VERSION ""_s);

    CommandLine line;
    if (const auto ended = line.parse(QCoreApplication::arguments()))
        return *ended;
    const Command *command = findCommand(line.commandName());
    if (!command)
        return usageError(u"unknown command \"%1\""_s.arg(line.commandName()));
    if (const auto ended = line.check(*command))
        return *ended;
    if (const auto ended = line.openFiles())
        return *ended;
    return command->run(line);
}
