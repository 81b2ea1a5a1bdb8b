// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QChar>
#include <QString>

// The virtual GPS's fixed position is an APRS position report without a time stamp, which users
// write by hand: "!3035.00N/11417.00ErPHG1010" is 30°35.00' north, 114°17.00' east, the symbol
// "r" of the primary table, and the power-height-gain extension 1 W, 10 ft, 1 dB, omni.
//
//   !  DDMM.mm N|S  table  DDDMM.mm E|W  code  [PHGphgd]
//
// The tracker may take forms this reading does not know, so a text that does not read is only
// ever flagged, never kept from the tracker.
namespace AprsPosition {

// A text in both languages: the program's messages show a Chinese line and an English line.
struct Text
{
    QString chinese;
    QString english;
};

// The four PHG digits.
struct Phg
{
    int power = 0;       // p: p² watts
    int height = 0;      // h: 10 · 2^h feet above the average terrain
    int gain = 0;        // g: dB
    int directivity = 0; // d: 0 omni, 1 to 8 the direction of the strongest lobe in eighths

    int watts() const { return power * power; }
    int feet() const { return 10 << height; }
    // 0 for omni.
    int degrees() const { return directivity * 45; }
};

struct Position
{
    // Degrees and hundredths of minutes as written; decimal degrees with north and east positive.
    int latitudeDegrees = 0;
    int latitudeHundredths = 0; // of a minute: 3500 for 35.00'
    QChar north;                // 'N' or 'S'
    int longitudeDegrees = 0;
    int longitudeHundredths = 0;
    QChar east; // 'E' or 'W'
    QChar symbolTable;
    QChar symbolCode;
    std::optional<Phg> phg;

    double latitude() const;
    double longitude() const;
};

// The position a text gives, or why it gives none.
struct Reading
{
    std::optional<Position> position;
    Text problem; // empty when the text reads
    bool reads() const { return position.has_value(); }
};

Reading read(const QString &text);

// What a position says, a line per item (latitude, longitude, symbol, PHG).
Text describe(const Position &position);

// The text for a position in decimal degrees; an empty text when a value is out of range (a
// latitude beyond ±90, a longitude beyond ±180, a symbol table or code APRS does not have).
QString compose(double latitude, double longitude, QChar symbolTable, QChar symbolCode,
                std::optional<Phg> phg = std::nullopt);

// Latitude and longitude as a map shows them, "30.5833, 114.2833": two decimal numbers split by a
// comma, blanks or both.
std::optional<std::pair<double, double>> readCoordinates(const QString &text);

// Whether the character may stand where the APRS symbol table goes: "/", "\" or an overlay
// (a digit or a capital letter, over the alternate table); a code is a printable ASCII character.
bool isSymbolTable(QChar c);
bool isSymbolCode(QChar c);

} // namespace AprsPosition
