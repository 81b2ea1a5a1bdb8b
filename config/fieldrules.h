// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

// The rules that switch fields on and off as others change. A disabled field keeps its value;
// the rules only decide what the user may edit. They keep no state of their own, and whoever
// holds the fields runs them: the window on its controls' changes, the tests and the fuzz
// targets on their fakes.

// Run whenever the virtual-GPS switch changes state. While it is on, the position is for editing
// and the fields the virtual GPS stands in for are not; when it goes off the transmit-mode rule
// decides the delay time. A switch greyed and disabled because the tracker's model lacks it
// stays so: the rule must not hand it back to the user.
void virtualGpsRule(FieldAccess &fields);

// Run when a transmit mode is picked from its list, and by the virtual-GPS rule.
void transModeRule(FieldAccess &fields);

// A switch the tracker's model lacks: greyed and disabled together, as only the report of the
// tracker's version sets it (or a profile that says so).
bool isModelLocked(const FieldAccess &fields, Field field);
