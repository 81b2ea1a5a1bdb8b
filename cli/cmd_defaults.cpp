// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli defaults: the factory settings as a profile, without a port or the settings file.
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/profileoutput.h"
#include "config/defaults.h"
#include "config/fieldvalues.h"
#include "config/profile.h"

Status commandDefaults(const CommandLine &line)
{
    FieldValues fields;
    loadFactoryDefaults(fields);
    Profile profile;
    profile.readFields(fields);
    return output(profile, line.output());
}
