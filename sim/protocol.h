// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <span>

// The tracker's side of the line protocol, stated here on its own: the simulator holds the
// program to it, so none of it may come from the program's own tables or encoders. A setting
// command is "@" + two-digit code + value, with no terminator except after free text (NUL CR LF);
// the report of "@DISP" has one line per setting: code, a blank, the value, CR LF. The same facts
// stand as one table at the top of docs/DEVELOPING.md.
namespace Protocol {

inline constexpr char setupCommand[] = "@SETUP";
inline constexpr char reportCommand[] = "@DISP";
inline constexpr char exitCommand[] = "@EXIT";
inline constexpr char setupReply[] = "SETUP";
inline constexpr char acknowledgement[] = "OK";
// Ends a free text, which may hold blanks and even "@".
inline constexpr char freeTextEnd[] = {'\0', '\r', '\n'};

// What a setting's value looks like, in a command and in its report line alike.
enum class Form
{
    Version,      // report only: the model and firmware text
    CallsignSsid, // up to six characters, then the SSID as one character: "0" + SSID, 0 to 15;
                  // the report fills the callsign with blanks to six
    Item,         // one digit: the item's number, counted from `first`
    Symbol,       // the symbol's character, then its table's: "/" or "\"
    FourDigits,   // seconds, "0000" to "9999"
    FreeText,     // any text on one line, ended in the command by NUL CR LF
    Offsets,      // a switch digit, then longitude and latitude as "P" + offset, -45 to 45; -16,
                  // which would be "@", goes as "!" both ways
    VirtualGps,   // a switch digit; after "1" the position follows in a send of its own, ended
                  // by NUL CR LF; the report holds its first 27 characters
    Frequency,    // MHz as "xxx.xxxx"
};

struct Setting
{
    int code;
    const char *name;
    Form form;
    int first;                          // Item: the digit of the first item
    std::span<const char *const> items; // Item: in the tracker's order
    const char *factory;                // the report value of a tracker new from the factory
};

// Every report line's setting, in code order; there is no code 11.
std::span<const Setting> settings();
const Setting *setting(int code);

// The command text that starts a setting's command: "@" + the code in two digits.
QByteArray commandStart(int code);

// A setting's value as the tracker keeps it.
struct Value
{
    int number = 0;    // the item's index from 0, the switch, the SSID, the seconds, the
                       // frequency in units of 100 Hz
    QByteArray text;   // the version, callsign, symbol and table, free text, position
    int longitude = 0; // Offsets
    int latitude = 0;  // Offsets
};

// Takes a command's value (what follows "@" and the code, free text without its end) into
// `value`, which keeps what the command leaves out ("1" of the virtual GPS keeps its position).
// Empty when taken; otherwise why the value is not of the setting's form, and `value` unchanged.
QString take(const Setting &setting, const QByteArray &payload, Value &value);

// The value as the report line shows it.
QByteArray reported(const Setting &setting, const Value &value);

// A report line without its line end: "02 4".
QByteArray reportLine(int code, const QByteArray &value);

} // namespace Protocol
