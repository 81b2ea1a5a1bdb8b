// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

// The rules that switch fields on and off as others change, and the few that put a value right.
// A disabled field keeps its value; the rules only decide what the user may edit. They keep no
// state of their own, and whoever holds the fields runs them: the window on its controls'
// changes, the decoding, "Load Default" and profiles where they set fields, the tests and the
// fuzz targets on their fakes.

// Run whenever the virtual-GPS switch changes state. While it is on, the position is for editing
// and the fields the virtual GPS stands in for are not; when it goes off the transmit-mode rule
// decides the delay time. A switch greyed and disabled because the tracker's model lacks it
// stays so: the rule must not hand it back to the user.
void virtualGpsRule(FieldAccess &fields);

// While the virtual GPS is off its position is not for editing. Run where the switch is set
// without a change of state, so that its own rule may not have run.
void virtualGpsPositionRule(FieldAccess &fields);

// Run when a transmit mode is picked from its list, and by the virtual-GPS rule. The smart
// beacon modes time their own beacons, so the delay time is for editing only in the others.
void transModeRule(FieldAccess &fields);

// Run when the tracker's report has set a field: what a user's pick from the same list runs.
void reportedRule(FieldAccess &fields, Field field);

// A switch the tracker's model lacks: greyed and disabled together, as only the report of the
// tracker's version sets it (or a profile that says so).
bool isModelLocked(const FieldAccess &fields, Field field);
// Greys and disables a switch the tracker's model lacks.
void lockToModel(FieldAccess &fields, Field field);
// The tracker's version tells which one of the lockable switches its model lacks: that one is
// locked, the others are for editing.
void modelLacks(FieldAccess &fields, Field lacking);
// A greyed switch given a value of its own (a profile's) is for editing again.
void releaseModelLock(FieldAccess &fields, Field field);

// An offset of -16 would go out as "@", which opens every command, so the tracker stands the
// code of -47 in for it both ways: a box that reads -47 (typed, or from an older report) means
// -16, and is put right.
void undoOffsetStandIn(FieldAccess &fields, Field box);
