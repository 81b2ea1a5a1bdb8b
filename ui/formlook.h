// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the window's controls look and take typing: the settings of the form that Qt Designer
// cannot hold. Behaviour between controls lives in MainWindow.

#include <array>
#include <QColor>
#include <QStringList>

class QComboBox;
class QFont;
class QIcon;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace Ui {
class MainWindow;
}

// The layout was drawn for an 8-point face, so the window uses the desktop's face at that size.
// A caption that still does not fit its fixed place is drawn a little smaller rather than cut off.
inline constexpr qreal LayoutPointSize = 8.0;

// The window's face: the desktop's (or a plain one where the desktop's would hide a text box's
// text), at the layout's size, with its Chinese captions in a face made for Simplified Chinese
// where one is installed.
QFont layoutFont(const QFont &desktop);
// The link label's face: SimSun, 9 points, or where it is missing a Chinese face like it.
QFont linkFont(const QFont &layout);
// The link label shows this text (an empty one: the maker's web address and telephone) in the
// link's face, sized to it.
void showLink(QLabel *link, const QString &text);
// The window's icon, from pixels built into the program: showing it loads no image plug-in.
QIcon programIcon();

// Limits what the user types or pastes into a box to limit characters (0: no limit), never what
// the program puts there.
void limitTyping(QLineEdit *edit, int limit);
// Appends items and leaves the shown text and the choice as they were.
void appendItems(QComboBox *box, const QStringList &items);
// A drop-down combo keeps whatever text was typed: no completion, no pick from leaving it.
void keepTypedText(QComboBox *box);
// The selected member of an option group is its one tab stop.
void updateOptionTabStops(const std::array<QRadioButton *, 3> &options);
// The colours of the classic form, readable on the desktop's palette, light or dark.
void paintBackground(Ui::MainWindow &ui, QWidget *window);
void setLinkLook(QLabel *link, const QColor &colour, bool underline);
// The parent's face, or a little smaller where the caption would not fit its place.
void fitFont(QWidget *w);
