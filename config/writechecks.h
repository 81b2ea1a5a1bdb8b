// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"
#include "config/fields.h"
#include "config/writegroups.h"

#include <optional>
#include <QString>

// Checks of a field's form. Each runs again just before the group it guards, so a field edited
// during an earlier pause is still caught. A list sends the number of its item, so its text must
// be one of the items, and an output mode must be selected: otherwise its group would send
// nothing. The field table says which field each check guards.
using WriteCheck = Fields::Check;

bool checkPasses(WriteCheck check, const FieldAccess &fields);
// The two-line status message shown when a check fails. A list's items are named unless
// listItems is false: a check that fails part-way through a write says what was written as well,
// and the items would no longer fit the display (the list beside the message shows them).
QString checkFailureMessage(WriteCheck check, bool listItems = true);

// Whether the texts the group would send now all have a one-byte form; a free text may have
// been edited during an earlier pause.
bool isSendable(const WriteGroup &group, const FieldAccess &fields);
bool hasLatin1Form(const QString &text);

// Everything that would stop the write part-way or leave a group unsent, checked before the
// first group: every check, numbers that cannot be encoded, and texts that have no one-byte
// Latin-1 form.
struct PreflightFailure
{
    // The first field, in sending order, that fails; none for the output mode's option group.
    std::optional<Field> field;
    QString reason;  // what is wrong with it, in English, without naming it: for a profile's key
    QString message; // the two-line status message, naming the field by its caption
};
std::optional<PreflightFailure> preflightFailure(const FieldAccess &fields);
// The failure's message, or an empty string when the write may start.
QString preflightFailureMessage(const FieldAccess &fields);
