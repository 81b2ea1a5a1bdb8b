// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

// Applies one report line (as assembled so far: the receive path calls this after every byte)
// to the fields. A line that names no known field code changes nothing.
void decodeReport(const QString &line, FieldAccess &fields);

// The field code in characters 1 and 2, or -1 when they are not two digits. Which codes name
// fields is Fields::isReportCode.
int reportFieldCode(const QString &line);
