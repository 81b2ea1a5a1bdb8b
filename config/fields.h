// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

#include <optional>
#include <QChar>
#include <QStringList>

// The values the tracker's settings may take, their factory defaults and their one-character
// encodings, shared by the report decoding, the write and the tracker simulator.
namespace Fields {

QStringList ssidItems();          // "1" .. "14"
QStringList pttDelayItems();      // "60ms" .. "1000ms"; the tracker numbers them from 1
QStringList digiPathItems();      // "Non" .. "WIDE1-1 WIDE2-2"; numbered from 0
QStringList symbolTableItems();   // "/", "\"
QStringList offsetItems();        // "-45" .. "45"
QStringList transModeItems();     // "Manual" .. "Smart+Manual"; numbered from 1
QStringList outputModeCaptions(); // "KISS Out", "Waypoint Out", "UI Out"; numbered from 1

// The smart beacon modes time their own beacons, so the delay time is for editing only in the
// others.
bool delayTimeEditable(const QString &transMode);

// The longest text a user may type into a field's box; 0 for no limit.
int maxTypedLength(Field field);

inline constexpr int ssidBias = 48;
inline constexpr int offsetBias = 80;

// SSID: the character whose code is 48 plus the number.
QChar ssidChar(int ssid);
int ssidFromChar(QChar c);

// Offsets: the character whose code is 80 plus the offset, except that -16 would give "@",
// which opens every command, so both sides use "!" (the code of -47) in its place.
QChar offsetChar(int offset);
int offsetFromChar(QChar c);

} // namespace Fields
