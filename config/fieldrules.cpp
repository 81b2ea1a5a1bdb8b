// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/fieldrules.h"

#include "config/fields.h"

void virtualGpsRule(FieldAccess &fields)
{
    const bool on = fields.checkState(Field::VirtualGps) == 1;
    fields.setEnabled(Field::VirtualGpsPosition, on);
    fields.setEnabled(Field::SymbolCode, !on);
    fields.setEnabled(Field::CommentText, !on);
    if (on)
        fields.setEnabled(Field::DelayTime, true);
    fields.setEnabled(Field::TransMode, !on);
    fields.setEnabled(Field::MicE, !on);
    if (!isModelLocked(fields, Field::SavePower))
        fields.setEnabled(Field::SavePower, !on);
    fields.setEnabled(Field::SymbolTable, !on);
    if (!on)
        transModeRule(fields);
}

void transModeRule(FieldAccess &fields)
{
    fields.setEnabled(Field::DelayTime, Fields::delayTimeEditable(fields.text(Field::TransMode)));
}

bool isModelLocked(const FieldAccess &fields, Field field)
{
    return fields.checkState(field) == 2 && !fields.isEnabled(field);
}
