// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/defaults.h"

#include "config/fieldrules.h"
#include "config/fields.h"

void loadFactoryDefaults(FieldAccess &fields)
{
    // In the table's order for "Load Default": a switch set here may run a rule, and the later
    // settings must not be undone by it.
    for (const Fields::Row *row : Fields::inLoadOrder()) {
        switch (row->kind) {
        case Fields::Kind::Label:
            break;
        case Fields::Kind::Text:
        case Fields::Kind::List:
        case Fields::Kind::ChoiceList:
            fields.setText(*row->field, row->factoryText.toString());
            break;
        case Fields::Kind::Switch:
        case Fields::Kind::LockableSwitch:
            fields.setCheckState(*row->field, row->factoryState);
            break;
        case Fields::Kind::OptionGroup:
            for (int index = 0; index < int(row->words.size()); ++index)
                fields.setOptionSelected(index, index == row->factoryState);
            break;
        }
    }
    // The virtual-GPS switch may not have changed state and run its rule.
    virtualGpsPositionRule(fields);
}
