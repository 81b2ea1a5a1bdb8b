// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

#include <array>
#include <QString>

// The tracker's fields held in memory, for a front end without a window: every field starts as
// a freshly created window's control does (empty, unchecked, enabled, no output mode selected).
// It applies no rule of the window's; whoever needs one layers it on top.
class FieldValues : public FieldAccess
{
public:
    QString text(Field field) const override { return m_texts[index(field)]; }
    void setText(Field field, const QString &text) override { m_texts[index(field)] = text; }

    int checkState(Field field) const override { return m_states[index(field)]; }
    void setCheckState(Field field, int state) override { m_states[index(field)] = state; }

    bool isOptionSelected(int index) const override { return m_options.at(index); }
    void setOptionSelected(int index, bool selected) override { m_options.at(index) = selected; }

    bool isEnabled(Field field) const override { return !m_disabled[index(field)]; }
    void setEnabled(Field field, bool enabled) override { m_disabled[index(field)] = !enabled; }

private:
    // Plain arrays: the decoding sets fields after every received byte in the fuzz target's
    // reference, where a hash lookup per access was most of the cost.
    static size_t index(Field field) { return static_cast<size_t>(field); }

    std::array<QString, FieldCount> m_texts;
    std::array<int, FieldCount> m_states{};
    std::array<bool, FieldCount> m_disabled{};
    std::array<bool, OutputModeCount> m_options{};
};
