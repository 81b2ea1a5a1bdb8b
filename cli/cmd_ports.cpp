// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli ports: the window's ports, a line each on stdout, and whether each one opens.
#include "cli/clisession.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/language.h"
#include "config/fieldvalues.h"

using namespace Qt::StringLiterals;

// Probes the ports through a session and prints a line for each, with its problem if it has one.
// The status depends on whether at least one opens, so a script can test it without reading the
// lines.
Status commandPorts(const CommandLine &, PortChoice &choice, InterruptWatch &)
{
    FieldValues fields;
    CliSession session(choice, fields);
    // A probe that gives no list counts as an empty one and ends below as "no serial port found".
    const QList<Session::Port> ports = session->probePorts().value_or(QList<Session::Port>());
    bool anyOpens = false;
    for (const Session::Port &port : ports) {
        // An empty problem means that the port opened.
        anyOpens = anyOpens || port.problem.isEmpty();
        const QString state =
            port.problem.isEmpty() ? u"opens"_s : u"cannot be opened: "_s + port.problem;
        printData(
            u"%1\t%2\t%3\t%4\n"_s.arg(port.name, port.device, port.description, state).toUtf8());
    }
    if (anyOpens)
        return Success;
    tell(ports.isEmpty() ? Language::say(u"no serial port found"_s, u"找不到串口"_s)
                         : Language::say(u"no port opens"_s, u"没有可以打开的端口"_s));
    return PortProblem;
}
