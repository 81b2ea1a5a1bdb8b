// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

#include <optional>
#include <QChar>
#include <QStringList>
#include <QStringView>
#include <span>

// The tracker's settings in one table: what each field is, the values it may take, its factory
// default and its one-character encodings, shared by the report decoding, the write, profiles,
// the window and the command line.
namespace Fields {

enum class Kind
{
    Label,          // shows the tracker's text; no setting, no default, not in profiles
    Text,           // whatever the box holds
    List,           // one of the list's items, or any text typed into it
    ChoiceList,     // one of the list's items, or nothing chosen yet
    Switch,         // 0 or 1
    LockableSwitch, // 0, 1, or greyed because the tracker's model lacks the switch
    OptionGroup,    // one of the option buttons, or none selected yet
};

// The numbers first to last as plain decimal texts, for a list whose items are numbers.
struct NumberRange
{
    int first = 0;
    int last = -1;
};

// How a field's value stands in its command ("@", the two-digit code, the value) and in its
// report line (the code, a separator, the value from the line's fourth character).
enum class Wire
{
    Switch,   // "0" or "1"; in a report another character leaves the field as it is
    SwitchOn, // "0" or "1"; in a report another character, or none yet, is "1"
    Item,     // one digit, the number of the item (or option) counted from the row's base
    Text,     // the text as it stands, no end marker; a report gives the rest of its line
    Width,    // the text as it stands, no end marker; a report gives typedLimit characters
    Line,     // the text, then NUL CR LF; a report gives the rest of its line
    Own,      // written and read by its group's own code, where the protocol is its own
};

// What the write checks of a field before its group; each failed check has its message.
enum class Check
{
    None,
    DelayTime,        // four digits
    Offsets,          // a number within the offsets' list
    Frequency,        // typedLimit characters that read as a number
    DigiPathItem,     // each list sends the number of its item: the text must be one
    PttDelayItem,     //
    SymbolTableItem,  //
    OutputModeChosen, // an option must be selected, or the group would send nothing
    TransModeItem,    //
};

struct Row
{
    QStringView name;           // the field's name, also its key in profiles
    std::optional<Field> field; // none for the output mode's option group
    QStringView control;        // the window's control that shows it (the option buttons' stem)
    QStringView caption;        // how the window captions it, in the messages
    Kind kind;
    int code; // the two-digit code of its report line and its command
    Wire wire;
    std::span<const QStringView> words; // list items or option captions, in list order
    NumberRange numbers;                // list items that are numbers, when `words` is empty
    int base;                           // the tracker's number of the first item: 0 or 1
    int typedLimit;                     // the longest text a user may type into its box; 0: none
    // The protocol carries the value in typedLimit characters and no more (a report's stretch,
    // a command without an end marker); a longer value cannot reach the tracker as it stands.
    bool widthFixed;
    QStringView factoryText; // the default of a text or list
    int factoryState;        // the default of a switch, or the option selected by default
    int loadOrder;           // its step in "Load Default", from 1; 0 for none
    int group;               // its write group, in sending order from 1; 0 for none
    // The pause after its group, on the row that leads the group (its value goes first); 0 on
    // the rows that go with it.
    int pauseMs;
    Check check; // the check the write runs before its group
};

// Every field, in the order profiles write them.
std::span<const Row> table();
// The row of a field; the output mode's row has no field and is found by its kind.
const Row &row(Field field);
const Row &outputModeRow();
// The rows that "Load Default" sets, in its order.
QList<const Row *> inLoadOrder();

// A field's key in profiles (the command line names it in its messages); empty for the version.
QString profileKey(Field field);

QStringList items(const Row &row);
QStringList items(Field field);
QStringList outputModeCaptions(); // "KISS Out", "Waypoint Out", "UI Out"
// The text of a row's command before its value: "@" and the two-digit code.
QString command(const Row &row);

// Whether a report line with this code sets fields.
bool isReportCode(int code);

// The longest text a user may type into a field's box; 0 for no limit.
int maxTypedLength(Field field);
// The most characters of the field the protocol carries; 0 where it sets no width.
int protocolWidth(Field field);

inline constexpr int ssidBias = 48;
inline constexpr int offsetBias = 80;

// SSID: the character whose code is 48 plus the number.
QChar ssidChar(int ssid);
int ssidFromChar(QChar c);

// Offsets: the character whose code is 80 plus the offset, except that -16 would give "@",
// which opens every command, so both sides use "!" (the code of -47) in its place.
inline constexpr int displacedOffset = -16;
inline constexpr char16_t offsetStandIn = u'!';
QChar offsetChar(int offset);
int offsetFromChar(QChar c);

} // namespace Fields
