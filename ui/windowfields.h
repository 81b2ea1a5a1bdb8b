// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

#include <array>

class QRadioButton;
class QWidget;

// The window's controls seen as the tracker's fields.
class WindowFields : public FieldAccess
{
public:
    // The form whose controls show the fields, by the names the field table gives them.
    explicit WindowFields(QWidget &form);

    QString text(Field field) const override;
    void setText(Field field, const QString &text) override;
    int checkState(Field field) const override;
    void setCheckState(Field field, int state) override;
    bool isOptionSelected(int index) const override;
    void setOptionSelected(int index, bool selected) override;
    bool isEnabled(Field field) const override;
    void setEnabled(Field field, bool enabled) override;

    // The control that shows the field.
    QWidget *control(Field field) const;

private:
    QRadioButton *option(int index) const;

    std::array<QWidget *, FieldCount> m_controls{};
    std::array<QRadioButton *, OutputModeCount> m_options{};
};
