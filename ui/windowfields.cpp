// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windowfields.h"

#include "ui_mainwindow.h"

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

WindowFields::WindowFields(Ui::MainWindow &ui) : m_ui(ui)
{
    // The grey state belongs to the program alone: a click on a greyed box moves it on to
    // checked, and from then on clicks only toggle.
    for (QCheckBox *box : {ui.Check1, ui.Check2, ui.Check3, ui.Check4, ui.Check5, ui.Check6}) {
        QObject::connect(box, &QCheckBox::stateChanged, box, [box](int state) {
            if (state != Qt::PartiallyChecked)
                box->setTristate(false);
        });
    }
}

QWidget *WindowFields::control(Field field) const
{
    switch (field) {
    case Field::Version:
        return m_ui.Label17;
    case Field::Callsign:
        return m_ui.Text1;
    case Field::Ssid:
        return m_ui.Combo5;
    case Field::DigiPath:
        return m_ui.Combo1;
    case Field::SymbolTable:
        return m_ui.Combo7;
    case Field::SymbolCode:
        return m_ui.Text4;
    case Field::PttDelay:
        return m_ui.Combo2;
    case Field::MicE:
        return m_ui.Check1;
    case Field::CommentText:
        return m_ui.Text7;
    case Field::StatusText:
        return m_ui.Text6;
    case Field::TransMode:
        return m_ui.Combo3;
    case Field::DelayTime:
        return m_ui.Text10;
    case Field::VirtualGps:
        return m_ui.Check6;
    case Field::VirtualGpsPosition:
        return m_ui.Text2;
    case Field::DigiEnable:
        return m_ui.Check2;
    case Field::SavePower:
        return m_ui.Check5;
    case Field::MapCorrection:
        return m_ui.Check4;
    case Field::LongitudeOffset:
        return m_ui.Combo6;
    case Field::LatitudeOffset:
        return m_ui.Combo4;
    case Field::Frequency:
        return m_ui.Text3;
    case Field::BeepEnable:
        return m_ui.Check3;
    }
    return nullptr;
}

QRadioButton *WindowFields::option(int index) const
{
    switch (index) {
    case 0:
        return m_ui.Option2_0;
    case 1:
        return m_ui.Option2_1;
    case 2:
        return m_ui.Option2_2;
    }
    return nullptr;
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
