// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli read: the tracker's settings into a profile, the tracker restarted when asked.
#include "cli/clisession.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/language.h"
#include "cli/profileoutput.h"
#include "config/fields.h"
#include "config/fieldvalues.h"
#include "config/profile.h"

using namespace Qt::StringLiterals;

// The read fills the fields, and only when it ends without interrupt or error do they become a
// profile and reach the output. A failed read therefore never writes a partial profile.
Status commandRead(const CommandLine &line, PortChoice &choice, InterruptWatch &watch)
{
    FieldValues fields;
    const Session::Error error = readInto(fields, choice, watch, true);
    // Asked before the error is looked at, so that Ctrl+C gives Interrupted whatever error the
    // broken-off read ended with.
    if (watch.wasInterrupted()) {
        tell(Language::say(u"stopped; the port is closed and nothing was saved"_s,
                           u"已停止；端口已关闭，没有保存任何设置"_s));
        return Interrupted;
    }
    if (error != Session::Error::None)
        return statusFor(error);
    tell(Language::say(u"tracker version: %1"_s, u"设备版本：%1"_s)
             .arg(fields.text(Field::Version)));
    Profile profile;
    profile.readFields(fields);
    return output(profile, line.output());
}
