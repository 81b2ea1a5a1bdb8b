// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/fieldrules.h"

#include "config/fields.h"
#include "config/numbers.h"

using namespace Qt::StringLiterals;

namespace {

// Keeps the enabled state of the fields consistent with the virtual-GPS switch, the transmission
// mode and what the model supports. A model lock is not stored separately: it is the pair of
// greyed and disabled, so code that enables a field also lifts its lock.
bool delayTimeEditable(const QString &transMode)
{
    return transMode != u"Smart"_s && transMode != u"Smart+Manual"_s;
}

} // namespace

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
    // A locked switch has to stay disabled; enabling it here would end the lock.
    if (!isModelLocked(fields, Field::SavePower))
        fields.setEnabled(Field::SavePower, !on);
    fields.setEnabled(Field::SymbolTable, !on);
    // The delay time was forced editable while the switch was on, so the mode decides again.
    if (!on)
        transModeRule(fields);
}

void virtualGpsPositionRule(FieldAccess &fields)
{
    // A greyed switch, state 2, leaves the position as it is.
    if (fields.checkState(Field::VirtualGps) == 0)
        fields.setEnabled(Field::VirtualGpsPosition, false);
}

void transModeRule(FieldAccess &fields)
{
    fields.setEnabled(Field::DelayTime, delayTimeEditable(fields.text(Field::TransMode)));
}

void reportedRule(FieldAccess &fields, Field field)
{
    if (field == Field::TransMode)
        transModeRule(fields);
}

bool isModelLocked(const FieldAccess &fields, Field field)
{
    return fields.checkState(field) == 2 && !fields.isEnabled(field);
}

void lockToModel(FieldAccess &fields, Field field)
{
    fields.setCheckState(field, 2);
    fields.setEnabled(field, false);
}

void modelLacks(FieldAccess &fields, Field lacking)
{
    lockToModel(fields, lacking);
    for (const Fields::Row &row : Fields::table()) {
        // Their check state stays, so a switch left greyed by an earlier lock is merely enabled.
        if (row.kind == Fields::Kind::LockableSwitch && row.field != lacking)
            fields.setEnabled(*row.field, true);
    }
}

void releaseModelLock(FieldAccess &fields, Field field)
{
    if (fields.checkState(field) == 2)
        fields.setEnabled(field, true);
}

void undoOffsetStandIn(FieldAccess &fields, Field box)
{
    constexpr int standInValue = Fields::offsetStandIn - Fields::offsetBias;
    if (readNumber(fields.text(box)) == double(standInValue))
        fields.setText(box, QString::number(Fields::displacedOffset));
}
