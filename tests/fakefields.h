#pragma once

#include "config/fieldaccess.h"
#include "config/fields.h"

#include <array>
#include <functional>
#include <QHash>
#include <QString>

// Field access without a window: every field starts as a freshly created window's control does
// (empty, unchecked, enabled, no output mode selected). Like the window's drop-down lists,
// DigiPath and SymbolTable take only one of their items.
class FakeFields : public FieldAccess
{
public:
    QString text(Field field) const override { return m_texts.value(field); }
    void setText(Field field, const QString &text) override
    {
        if (field == Field::DigiPath && !Fields::digiPathItems().contains(text))
            return;
        if (field == Field::SymbolTable && !Fields::symbolTableItems().contains(text))
            return;
        m_texts[field] = text;
    }

    int checkState(Field field) const override { return m_states.value(field); }
    void setCheckState(Field field, int state) override
    {
        const bool changed = checkState(field) != state;
        m_states[field] = state;
        // The window runs its virtual-GPS rule on a real change only.
        if (changed && field == Field::VirtualGps && onVirtualGpsChanged)
            onVirtualGpsChanged();
    }

    bool isOptionSelected(int index) const override { return m_options.at(index); }
    void setOptionSelected(int index, bool selected) override { m_options.at(index) = selected; }

    bool isEnabled(Field field) const override { return !m_disabled.value(field); }
    void setEnabled(Field field, bool enabled) override { m_disabled[field] = !enabled; }

    // The factory defaults, as "Load Default" leaves them.
    void loadDefaults()
    {
        setText(Field::Callsign, QStringLiteral("NOCALL"));
        setText(Field::Ssid, QStringLiteral("9"));
        setText(Field::DigiPath, QStringLiteral("WIDE1-1 WIDE2-1"));
        setText(Field::SymbolTable, QStringLiteral("/"));
        setText(Field::SymbolCode, QStringLiteral(">"));
        setText(Field::PttDelay, QStringLiteral("300ms"));
        setCheckState(Field::MicE, 1);
        setText(Field::StatusText, QStringLiteral("NORVO"));
        setText(Field::CommentText, QStringLiteral("144.640MHz"));
        setCheckState(Field::DigiEnable, 0);
        setText(Field::TransMode, QStringLiteral("Manual"));
        setText(Field::DelayTime, QStringLiteral("0015"));
        for (int index = 0; index < 3; ++index)
            setOptionSelected(index, index == 0);
        setCheckState(Field::MapCorrection, 0);
        setText(Field::LongitudeOffset, QStringLiteral("0"));
        setText(Field::LatitudeOffset, QStringLiteral("0"));
        setCheckState(Field::SavePower, 1);
        setCheckState(Field::VirtualGps, 0);
        setText(Field::VirtualGpsPosition, QStringLiteral("!3035.00N/11417.00ErPHG1010"));
        setEnabled(Field::VirtualGpsPosition, false);
        setText(Field::Frequency, QStringLiteral("144.6400"));
        setCheckState(Field::BeepEnable, 1);
    }

    // Called after VirtualGps actually changes state, where the window would run its rule.
    std::function<void()> onVirtualGpsChanged;

private:
    QHash<Field, QString> m_texts;
    QHash<Field, int> m_states;
    QHash<Field, bool> m_disabled;
    std::array<bool, 3> m_options{};
};
