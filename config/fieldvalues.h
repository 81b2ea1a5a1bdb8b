// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

#include <array>
#include <QHash>
#include <QString>

// The tracker's fields held in memory, for a front end without a window: every field starts as
// a freshly created window's control does (empty, unchecked, enabled, no output mode selected).
// It applies no rule of the window's; whoever needs one layers it on top.
class FieldValues : public FieldAccess
{
public:
    QString text(Field field) const override { return m_texts.value(field); }
    void setText(Field field, const QString &text) override { m_texts[field] = text; }

    int checkState(Field field) const override { return m_states.value(field); }
    void setCheckState(Field field, int state) override { m_states[field] = state; }

    bool isOptionSelected(int index) const override { return m_options.at(index); }
    void setOptionSelected(int index, bool selected) override { m_options.at(index) = selected; }

    bool isEnabled(Field field) const override { return !m_disabled.value(field); }
    void setEnabled(Field field, bool enabled) override { m_disabled[field] = !enabled; }

private:
    QHash<Field, QString> m_texts;
    QHash<Field, int> m_states;
    QHash<Field, bool> m_disabled;
    std::array<bool, 3> m_options{};
};
