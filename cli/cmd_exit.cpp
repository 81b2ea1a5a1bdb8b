// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli exit: the tracker told to leave its set-up mode.
#include "cli/clisession.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "config/fieldvalues.h"

using namespace Qt::StringLiterals;

Status commandExit(const CommandLine &, PortChoice &choice, InterruptWatch &)
{
    FieldValues fields;
    CliSession session(choice, fields);
    session->exit();
    // The session's last words were those of opening the port ("Connecting"); how it ended is
    // said here. A port that did not open, or none chosen, has said why.
    if (session->error() == Session::Error::None)
        tell(u"@EXIT sent twice on %1: the tracker leaves its set-up mode"_s.arg(
            session.view().portText()));
    return statusFor(session->error());
}
