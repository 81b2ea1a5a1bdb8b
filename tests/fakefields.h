// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/defaults.h"
#include "config/fieldrules.h"
#include "config/fields.h"
#include "config/fieldvalues.h"

#include <QMap>

#include <functional>

// The fields as a fresh window's controls hold them, without a window. Like the window's
// drop-down lists, a choice-only list takes only one of its items, and a real change of
// VirtualGps is where the window would run its rule.
class FakeFields : public FieldValues
{
public:
    void setText(Field field, const QString &text) override
    {
        if (Fields::row(field).kind == Fields::Kind::ChoiceList &&
            !Fields::items(field).contains(text))
            return;
        FieldValues::setText(field, text);
    }

    void setCheckState(Field field, int state) override
    {
        const bool changed = checkState(field) != state;
        FieldValues::setCheckState(field, state);
        if (changed && field == Field::VirtualGps && onVirtualGpsChanged)
            onVirtualGpsChanged();
    }

    // The factory defaults, as "Load Default" leaves them.
    void loadDefaults() { loadFactoryDefaults(*this); }

    // Called after VirtualGps actually changes state, where the window would run its rule.
    std::function<void()> onVirtualGpsChanged;

    // The window's virtual-GPS rule, run where the window runs it.
    void followVirtualGpsRule()
    {
        onVirtualGpsChanged = [this] { virtualGpsRule(*this); };
    }
};

// Every field as the window shows it (a switch as its check state) and the output mode as the
// indexes of its selected options, by the fields' names, to compare whole windows. With
// `enabled`, also whether each field is for editing ("Name enabled").
using Snapshot = QMap<QString, QString>;

inline Snapshot snapshot(const FieldAccess &fields, bool enabled = false)
{
    Snapshot values;
    for (const Fields::Row &row : Fields::table()) {
        const QString name = row.name.toString();
        if (!row.field) {
            QString selected;
            for (int index = 0; index < int(row.words.size()); ++index) {
                if (fields.isOptionSelected(index))
                    selected += QString::number(index);
            }
            values[name] = selected;
            continue;
        }
        const bool isSwitch =
            row.kind == Fields::Kind::Switch || row.kind == Fields::Kind::LockableSwitch;
        values[name] =
            isSwitch ? QString::number(fields.checkState(*row.field)) : fields.text(*row.field);
        if (enabled)
            values[name + QStringLiteral(" enabled")] =
                QString::number(fields.isEnabled(*row.field));
    }
    return values;
}
