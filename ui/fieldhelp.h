// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// What each of the window's fields is, the values it takes and what the tracker does with it, in
// Chinese and in English: the fields' tooltips, which Qt also gives screen readers as the
// controls' descriptions. The labels beside a field carry its help too, so that a caption shown
// only in Chinese (经度, 纬度, 地图纠偏) has its English a hover away. Adds nothing to the layout.
namespace FieldHelp {

// The help of the control or label with this object name; empty for a control without one.
QString forControl(const QString &objectName);

// Gives every control and label of the window that has help its tooltip.
void install(QWidget *window);

// The position box's tooltip: its help, then what the text reads as, or why it does not read.
QString forPosition(const QString &positionText);

} // namespace FieldHelp
