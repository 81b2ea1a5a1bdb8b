// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/portsetup.h"

#include "cli/clisession.h"
#include "cli/commandline.h"
#include "cli/interrupt.h"
#include "cli/language.h"
#include "cli/portchoice.h"
#include "cli/terminalview.h"
#include "config/fieldvalues.h"

using namespace Qt::StringLiterals;

// Gathers what a tracker command needs, then hands over to it. The trace and history are in place
// before any session is made, a bad --port returns before Ctrl+C is watched, and the command
// borrows choice and watch, which live only until it returns.
Status runWithPort(const CommandLine &line, TrackerCommand command)
{
    const QString portGiven = line.port();
    PortChoice choice(line.settingsFile());
    choice.setTrace(line.trace());
    choice.setHistory(line.history());
    if (const auto problem = choice.prepare(portGiven))
        return usageError(*problem);
    if (!choice.devicePath().isEmpty())
        callPortBy(choice.port(), choice.devicePath());
    if (choice.port().isEmpty()) {
        FieldValues none;
        // The temporary session is made while choice has no port yet.
        choice.setRemembered(CliSession(choice, none)->rememberedPort());
    }

    InterruptWatch watch;
    if (!watch.isWatching())
        tell(Language::say(u"cannot catch Ctrl+C; it will end the program at once"_s,
                           u"无法捕获 Ctrl+C；按下它会立即结束程序"_s));
    return command(line, choice, watch);
}
