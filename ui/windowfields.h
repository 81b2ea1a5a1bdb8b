// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

class QRadioButton;
class QWidget;

namespace Ui {
class MainWindow;
}

// The window's controls seen as the tracker's fields.
class WindowFields : public FieldAccess
{
public:
    explicit WindowFields(Ui::MainWindow &ui);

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

    Ui::MainWindow &m_ui;
};
