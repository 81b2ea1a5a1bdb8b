// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/defaults.h"

#include <QStringView>

namespace {

struct FactorySetting
{
    Field field;
    QStringView text; // for a text or list field
    int state;        // for a switch; -1 for a text
};

// In the order "Load Default" sets them: a switch set here may run a rule of the window's, and
// the later settings must not be undone by it.
constexpr FactorySetting beforeOutputMode[] = {
    {Field::Callsign, u"NOCALL", -1},
    {Field::Ssid, u"9", -1},
    {Field::DigiPath, u"WIDE1-1 WIDE2-1", -1},
    {Field::SymbolTable, u"/", -1},
    {Field::SymbolCode, u">", -1},
    {Field::PttDelay, u"300ms", -1},
    {Field::MicE, {}, 1},
    {Field::StatusText, u"NORVO", -1},
    {Field::CommentText, u"144.640MHz", -1},
    {Field::DigiEnable, {}, 0},
    {Field::TransMode, u"Manual", -1},
    {Field::DelayTime, u"0015", -1},
};
constexpr int outputMode = 0; // KISS Out
constexpr FactorySetting afterOutputMode[] = {
    {Field::MapCorrection, {}, 0},
    {Field::LongitudeOffset, u"0", -1},
    {Field::LatitudeOffset, u"0", -1},
    {Field::SavePower, {}, 1},
    {Field::VirtualGps, {}, 0},
    {Field::VirtualGpsPosition, u"!3035.00N/11417.00ErPHG1010", -1},
    {Field::Frequency, u"144.6400", -1},
    {Field::BeepEnable, {}, 1},
};

void apply(FieldAccess &fields, const FactorySetting &setting)
{
    if (setting.state < 0)
        fields.setText(setting.field, setting.text.toString());
    else
        fields.setCheckState(setting.field, setting.state);
}

} // namespace

void loadFactoryDefaults(FieldAccess &fields)
{
    for (const FactorySetting &setting : beforeOutputMode)
        apply(fields, setting);
    for (int index = 0; index < 3; ++index)
        fields.setOptionSelected(index, index == outputMode);
    for (const FactorySetting &setting : afterOutputMode)
        apply(fields, setting);
    // Virtual GPS is off, so its position is not for editing; the box may not have changed state
    // and run its rule.
    fields.setEnabled(Field::VirtualGpsPosition, false);
}
