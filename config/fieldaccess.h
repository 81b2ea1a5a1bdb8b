// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The tracker's settings live only where they are shown or held: the window's controls, or the
// values norvo-cli keeps in memory (FieldValues). The decoding and the write reach them through
// this small interface, so that they run unchanged against either and against a fake in tests.
enum class Field
{
    Version,            // Label17
    Callsign,           // Text1
    Ssid,               // Combo5
    DigiPath,           // Combo1
    SymbolTable,        // Combo7
    SymbolCode,         // Text4
    PttDelay,           // Combo2
    MicE,               // Check1
    CommentText,        // Text7
    StatusText,         // Text6
    TransMode,          // Combo3
    DelayTime,          // Text10
    VirtualGps,         // Check6
    VirtualGpsPosition, // Text2
    DigiEnable,         // Check2
    SavePower,          // Check5
    MapCorrection,      // Check4
    LongitudeOffset,    // Combo6
    LatitudeOffset,     // Combo4
    Frequency,          // Text3
    BeepEnable,         // Check3
};
inline constexpr int FieldCount = int(Field::BeepEnable) + 1;

// The output mode's option buttons: "KISS Out", "Waypoint Out", "UI Out".
inline constexpr int OutputModeCount = 3;

class FieldAccess
{
public:
    virtual ~FieldAccess() = default;

    virtual QString text(Field field) const = 0;
    // A choice-only list refuses a text that is not one of its items and keeps its choice.
    virtual void setText(Field field, const QString &text) = 0;

    // 0 unchecked, 1 checked, 2 greyed.
    virtual int checkState(Field field) const = 0;
    virtual void setCheckState(Field field, int state) = 0;

    // The output mode's option buttons, index 0 to OutputModeCount - 1.
    virtual bool isOptionSelected(int index) const = 0;
    virtual void setOptionSelected(int index, bool selected) = 0;

    virtual bool isEnabled(Field field) const = 0;
    virtual void setEnabled(Field field, bool enabled) = 0;
};
