// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

// Applies one report line (as assembled so far: the receive path calls this after every byte)
// to the fields. A line that names no known field code changes nothing.
void decodeReport(const QString &line, FieldAccess &fields);
