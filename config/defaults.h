// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

// The tracker's factory settings, as "Load Default" puts them into the fields, from the field
// table. The window, the command line, the tests and the tracker simulator all start from it.
void loadFactoryDefaults(FieldAccess &fields);
