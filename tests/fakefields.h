// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/defaults.h"
#include "config/fields.h"
#include "config/fieldvalues.h"

#include <QMap>

#include <functional>

// The fields as a fresh window's controls hold them, without a window. Like the window's
// drop-down lists, DigiPath and SymbolTable take only one of their items, and a real change of
// VirtualGps is where the window would run its rule.
class FakeFields : public FieldValues
{
public:
    void setText(Field field, const QString &text) override
    {
        if (field == Field::DigiPath && !Fields::digiPathItems().contains(text))
            return;
        if (field == Field::SymbolTable && !Fields::symbolTableItems().contains(text))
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

    // The window's virtual-GPS rule, as far as the decoding can see it.
    void followVirtualGpsRule()
    {
        onVirtualGpsChanged = [this] {
            const bool on = checkState(Field::VirtualGps) == 1;
            setEnabled(Field::VirtualGpsPosition, on);
            setEnabled(Field::SavePower, !on);
            setEnabled(Field::TransMode, !on);
            setEnabled(Field::DelayTime, on || Fields::delayTimeEditable(text(Field::TransMode)));
        };
    }
};

// Every field as the window shows it (a switch as its check state) and the output mode as the
// indexes of its selected options, to compare whole windows.
using Snapshot = QMap<QString, QString>;

inline Snapshot snapshot(const FieldAccess &fields)
{
    static const struct
    {
        Field field;
        const char *name;
        bool isCheck;
    } named[] = {
        {Field::Version, "Version", false},
        {Field::Callsign, "Callsign", false},
        {Field::Ssid, "Ssid", false},
        {Field::DigiPath, "DigiPath", false},
        {Field::SymbolTable, "SymbolTable", false},
        {Field::SymbolCode, "SymbolCode", false},
        {Field::PttDelay, "PttDelay", false},
        {Field::MicE, "MicE", true},
        {Field::CommentText, "CommentText", false},
        {Field::StatusText, "StatusText", false},
        {Field::TransMode, "TransMode", false},
        {Field::DelayTime, "DelayTime", false},
        {Field::VirtualGps, "VirtualGps", true},
        {Field::VirtualGpsPosition, "VirtualGpsPosition", false},
        {Field::DigiEnable, "DigiEnable", true},
        {Field::SavePower, "SavePower", true},
        {Field::MapCorrection, "MapCorrection", true},
        {Field::LongitudeOffset, "LongitudeOffset", false},
        {Field::LatitudeOffset, "LatitudeOffset", false},
        {Field::Frequency, "Frequency", false},
        {Field::BeepEnable, "BeepEnable", true},
    };
    Snapshot values;
    for (const auto &f : named)
        values[QLatin1String(f.name)] =
            f.isCheck ? QString::number(fields.checkState(f.field)) : fields.text(f.field);
    QString outputMode;
    for (int index = 0; index < 3; ++index) {
        if (fields.isOptionSelected(index))
            outputMode += QString::number(index);
    }
    values[QStringLiteral("OutputMode")] = outputMode;
    return values;
}
