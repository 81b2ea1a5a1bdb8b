// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/portsetup.h"

#include "cli/commandline.h"
#include "cli/interrupt.h"
#include "cli/language.h"
#include "cli/portchoice.h"
#include "cli/terminalview.h"

using namespace Qt::StringLiterals;

Status runWithPort(const CommandLine &line, TrackerCommand command)
{
    // Port names are matched without regard to case, as the port map's keys are.
    QString portGiven = line.port();
    if (portGiven.startsWith(u"COM"_s, Qt::CaseInsensitive) && !portGiven.contains(u'/'))
        portGiven = u"COM"_s + portGiven.mid(3);
    PortChoice choice(line.settingsFile());
    choice.setTrace(line.trace());
    choice.setHistory(line.history());
    if (const QString problem = choice.prepare(portGiven); !problem.isEmpty()) {
        if (problem.startsWith(u"--port"_s))
            return usageError(problem);
        tell(problem);
        return Unexpected;
    }
    if (portGiven.contains(u'/'))
        callPortBy(choice.port(), portGiven);

    InterruptWatch watch;
    if (!watch.isWatching())
        tell(Language::say(u"cannot catch Ctrl+C; it will end the program at once"_s,
                           u"无法捕获 Ctrl+C；按下它会立即结束程序"_s));
    return command(line, choice, watch);
}
