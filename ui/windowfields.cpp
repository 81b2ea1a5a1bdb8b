// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windowfields.h"

#include "config/fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// A text the program puts into a box is shown whole and from its start, even when it is longer
// than the user may type: the box's face is made smaller until the text fits.
void showWhole(QLineEdit *edit)
{
    constexpr qreal smallestPointSize = 6.0;
    constexpr int textMargins = 2 * 2 + 1; // Qt's margins beside the text, and the cursor
    edit->setCursorPosition(0);
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const int room = edit->width() - 2 * frame - textMargins;
    QFont font = edit->parentWidget()->font();
    while (QFontMetrics(font).horizontalAdvance(edit->text()) > room &&
           font.pointSizeF() > smallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    edit->setFont(font);
}

} // namespace

WindowFields::WindowFields(QWidget &form)
{
    // The controls are found once, by the names the field table gives them.
    for (const Fields::Row &row : Fields::table()) {
        if (row.field) {
            m_controls[size_t(*row.field)] = form.findChild<QWidget *>(row.control.toString());
            continue;
        }
        for (int index = 0; index < OutputModeCount; ++index)
            m_options[size_t(index)] =
                form.findChild<QRadioButton *>(u"%1_%2"_s.arg(row.control).arg(index));
    }
    // The grey state belongs to the program alone: a click on a greyed box moves it on to
    // checked, and from then on clicks only toggle.
    for (QWidget *control : m_controls) {
        if (auto *box = qobject_cast<QCheckBox *>(control)) {
            QObject::connect(box, &QCheckBox::stateChanged, box, [box](int state) {
                if (state != Qt::PartiallyChecked)
                    box->setTristate(false);
            });
        }
    }
}

QWidget *WindowFields::control(Field field) const
{
    return m_controls[size_t(field)];
}

QRadioButton *WindowFields::option(int index) const
{
    return index >= 0 && index < OutputModeCount ? m_options[size_t(index)] : nullptr;
}

QString WindowFields::text(Field field) const
{
    QWidget *w = control(field);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(w))
        return box->currentText();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return {};
}

void WindowFields::setText(Field field, const QString &text)
{
    QWidget *w = control(field);
    // The decoding sets the same text again as its line grows; fitting it again costs a layout.
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (edit->text() != text) {
            edit->setText(text);
            showWhole(edit);
        }
    } else if (auto *box = qobject_cast<QComboBox *>(w)) {
        if (box->isEditable()) {
            box->setEditText(text);
        } else if (const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
                   index >= 0) {
            box->setCurrentIndex(index);
        }
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setText(text);
    }
}

int WindowFields::checkState(Field field) const
{
    auto *box = qobject_cast<QCheckBox *>(control(field));
    if (!box)
        return 0;
    switch (box->checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    }
    return 0;
}

void WindowFields::setCheckState(Field field, int state)
{
    auto *box = qobject_cast<QCheckBox *>(control(field));
    if (!box)
        return;
    switch (state) {
    case 0:
        box->setCheckState(Qt::Unchecked);
        break;
    case 1:
        box->setCheckState(Qt::Checked);
        break;
    case 2:
        box->setCheckState(Qt::PartiallyChecked);
        break;
    }
}

bool WindowFields::isOptionSelected(int index) const
{
    const QRadioButton *button = option(index);
    return button && button->isChecked();
}

void WindowFields::setOptionSelected(int index, bool selected)
{
    QRadioButton *button = option(index);
    if (!button || button->isChecked() == selected)
        return;
    if (selected) {
        button->setChecked(true);
        return;
    }
    // An exclusive button refuses to be unchecked; it is let out of its group for the moment.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

bool WindowFields::isEnabled(Field field) const
{
    const QWidget *w = control(field);
    return w && w->isEnabled();
}

void WindowFields::setEnabled(Field field, bool enabled)
{
    if (QWidget *w = control(field))
        w->setEnabled(enabled);
}
