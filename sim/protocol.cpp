// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/protocol.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace Protocol {

namespace {

// Holds the table of the tracker's numbered settings and converts each between its form on the
// line and a Value. A caller finds a row with setting() and hands its payload to take(), which
// picks a parser by the row's form and returns an empty string or a description of the problem.
// reported() switches on the same form to turn the Value back into characters, and reportLine()
// puts the code in front. The two switches must agree for a stored setting to be reported as it
// was taken. The table is constant, so the state that changes lives in the caller's Values.
constexpr const char *switchStates[] = {"off", "on"};
// The order is part of the protocol: a digit on the line is the row's first digit plus the
// position here. With first 1, "4" selects position 3, "300ms"; inserting or reordering entries
// changes what existing digits mean.
constexpr const char *pttDelays[] = {"60ms", "120ms", "180ms", "300ms", "480ms", "600ms", "1000ms"};
constexpr const char *outputs[] = {"KISS Out", "Waypoint Out", "UI Out"};
constexpr const char *digiPaths[] = {"Non", "WIDE1-1", "WIDE1-1 WIDE2-1", "WIDE1-1 WIDE2-2"};
constexpr const char *transModes[] = {"Manual", "Auto", "Manual+Auto", "Smart", "Smart+Manual"};

using F = Form;

// The factory values are those "Load Default" writes.
// clang-format off
const Setting table[] = {
    // code name                  form             first items        factory report value
    { 0, "version",               F::Version,      0, {},             nullptr},
    { 1, "callsign and SSID",     F::CallsignSsid, 0, {},             "NOCALL9"},
    { 2, "PTT delay",             F::Item,         1, pttDelays,      "4"},
    { 3, "output",                F::Item,         1, outputs,        "1"},
    { 4, "MIC-E",                 F::Item,         0, switchStates,   "1"},
    { 5, "digipeater path",       F::Item,         0, digiPaths,      "2"},
    { 6, "symbol",                F::Symbol,       0, {},             ">/"},
    { 7, "transmit mode",         F::Item,         1, transModes,     "1"},
    { 8, "beacon delay",          F::FourDigits,   0, {},             "0015"},
    { 9, "status text",           F::FreeText,     0, {},             "NORVO"},
    {10, "comment text",          F::FreeText,     0, {},             "144.640MHz"},
    {12, "digipeater",            F::Item,         0, switchStates,   "0"},
    {13, "power saving",          F::Item,         0, switchStates,   "1"},
    {14, "map correction",        F::Offsets,      0, {},             "0PP"},
    {15, "virtual GPS",           F::VirtualGps,   0, {},             "0!3035.00N/11417.00ErPHG1010"},
    {16, "frequency",             F::Frequency,    0, {},             "144.6400"},
    {17, "beep",                  F::Item,         0, switchStates,   "1"},
};
// clang-format on

constexpr int ssidBias = '0';
constexpr int largestSsid = 15;
constexpr int offsetBias = 'P';
constexpr int largestOffset = 45;
// -16 would be "@", which opens every command; the tracker takes and reports "!" in its place.
constexpr int displacedOffset = -16;
constexpr char displacedOffsetCharacter = '!';
constexpr qsizetype longestCallsign = 6;
// Counts from the character after the switch digit; the factory position, from "!" to "PHG1010",
// fills it exactly.
constexpr qsizetype positionLength = 27;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(const QByteArray &text)
{
    // True for empty text as well, so callers check the length first.
    return std::all_of(text.cbegin(), text.cend(), isDigit);
}

// A value that would end or split a report line cannot be kept.
bool fitsOnOneLine(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n');
}

// The bytes as a note shows them: printable ASCII as it is, the rest as hex.
QString shown(const QByteArray &bytes)
{
    QString text = u"\""_s;
    for (const char c : bytes) {
        if (c >= 0x20 && c < 0x7f)
            text += QLatin1Char(c);
        else
            text += u"\\x%1"_s.arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    }
    return text + u"\""_s;
}

std::optional<int> switchState(char c)
{
    if (c == '0' || c == '1')
        return c - '0';
    return std::nullopt;
}

// Subtracts the bias: "P" is 0, "#" (35 - 80) is -45 and "}" (125 - 80) is 45. "!" is tested first
// because the subtraction would make it -47, out of range. A literal "@" is refused, leaving -16
// with a single spelling.
std::optional<int> offset(char c)
{
    if (c == displacedOffsetCharacter)
        return displacedOffset;
    const int n = int(uchar(c)) - offsetBias;
    if (n == displacedOffset || n < -largestOffset || n > largestOffset)
        return std::nullopt;
    return n;
}

// Inverse of offset(), without a range check: n must already lie within -45 to 45. For example, 5
// gives "U".
char offsetCharacter(int n)
{
    return n == displacedOffset ? displacedOffsetCharacter : char(offsetBias + n);
}

QString takeItem(const Setting &setting, const QByteArray &payload, Value &value)
{
    const qsizetype count = qsizetype(setting.items.size());
    // A payload of the wrong length becomes -1, so it shares the range check below. A digit under
    // the first one also goes negative: "0" with first 1 gives -1.
    const int index = payload.size() == 1 ? payload[0] - '0' - setting.first : -1;
    if (index < 0 || index >= count) {
        return u"wants one digit, %1 (%2) to %3 (%4)"_s.arg(
            QString::number(setting.first), QLatin1String(setting.items.front()),
            QString::number(setting.first + count - 1), QLatin1String(setting.items.back()));
    }
    value.number = index;
    return {};
}

QString takeCallsign(const QByteArray &payload, Value &value)
{
    if (payload.isEmpty() || payload.size() > longestCallsign + 1 || !fitsOnOneLine(payload))
        return u"wants a callsign of up to six characters and an SSID character"_s;
    // The last character is the SSID and what precedes it the callsign, so "NOCALL9" splits into
    // "NOCALL" and 9. SSIDs above 9 continue through ASCII: ":" is 10 and "?" is 15. A lone SSID
    // character passes, with an empty callsign.
    const int ssid = int(uchar(payload.back())) - ssidBias;
    if (ssid < 0 || ssid > largestSsid)
        return u"wants an SSID character from \"0\" (0) to \"?\" (15)"_s;
    value.text = payload.chopped(1);
    value.number = ssid;
    return {};
}

QString takeOffsets(const QByteArray &payload, Value &value)
{
    // Each part is empty when the length is wrong, so no byte is read past the end and one test
    // below covers both length and content. Longitude comes before latitude, here and in the
    // report.
    const auto state = payload.size() == 3 ? switchState(payload[0]) : std::nullopt;
    const auto longitude = payload.size() == 3 ? offset(payload[1]) : std::nullopt;
    const auto latitude = payload.size() == 3 ? offset(payload[2]) : std::nullopt;
    if (!state || !longitude || !latitude)
        return u"wants a switch digit and two offset characters (\"#\" -45 to \"}\" 45, \"!\" -16)"_s;
    value.number = *state;
    value.longitude = *longitude;
    value.latitude = *latitude;
    return {};
}

QString takeVirtualGps(const QByteArray &payload, Value &value)
{
    const auto state = payload.isEmpty() ? std::nullopt : switchState(payload[0]);
    // Bytes beyond the position's length are dropped without an error, and the line-end check sees
    // just the part that is kept.
    const QByteArray position = payload.mid(1).left(positionLength);
    if (!state || !fitsOnOneLine(position))
        return u"wants a switch digit, and a position on one line"_s;
    value.number = *state;
    // A switch digit alone leaves the earlier position in place, which works because take() passes
    // in a copy of the current value.
    if (payload.size() > 1)
        value.text = position;
    return {};
}

QString takeFrequency(const QByteArray &payload, Value &value)
{
    if (payload.size() != 8 || payload[3] != '.' || !allDigits(payload.left(3)) ||
        !allDigits(payload.mid(4)))
        return u"wants MHz as xxx.xxxx"_s;
    // Kept as a whole number of 0.0001 MHz steps, so no rounding occurs: "144.6400" becomes 144 *
    // 10000 + 6400 = 1446400.
    value.number = payload.left(3).toInt() * 10'000 + payload.mid(4).toInt();
    return {};
}

QString takeValue(const Setting &setting, const QByteArray &payload, Value &value)
{
    switch (setting.form) {
    case Form::Version:
        return u"is reported, never set"_s;
    case Form::CallsignSsid:
        return takeCallsign(payload, value);
    case Form::Item:
        return takeItem(setting, payload, value);
    case Form::Symbol:
        // The length test must stay first, since it guards the access to payload[1].
        if (payload.size() != 2 || (payload[1] != '/' && payload[1] != '\\') ||
            !fitsOnOneLine(payload))
            return u"wants a symbol character and its table, \"/\" or \"\\\""_s;
        value.text = payload;
        return {};
    case Form::FourDigits:
        if (payload.size() != 4 || !allDigits(payload))
            return u"wants four digits"_s;
        value.number = payload.toInt();
        return {};
    case Form::FreeText:
        if (!fitsOnOneLine(payload))
            return u"wants text on one line"_s;
        // Empty text is accepted, and no length limit applies.
        value.text = payload;
        return {};
    case Form::Offsets:
        return takeOffsets(payload, value);
    case Form::VirtualGps:
        return takeVirtualGps(payload, value);
    case Form::Frequency:
        return takeFrequency(payload, value);
    }
    return u"no such form"_s;
}

} // namespace

std::span<const Setting> settings()
{
    return table;
}

// Returns a pointer into the constant table, or nullptr for a code without a row, such as 11.
const Setting *setting(int code)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [code](const Setting &s) { return s.code == code; });
    return found == std::end(table) ? nullptr : &*found;
}

QByteArray commandStart(int code)
{
    return '@' + QByteArray::number(code).rightJustified(2, '0');
}

// Parses into a copy and assigns it on success, so a refused payload leaves the caller's value
// untouched. Starting from the old value also lets a parser keep fields the payload omits.
QString take(const Setting &setting, const QByteArray &payload, Value &value)
{
    Value taken = value;
    const QString problem = takeValue(setting, payload, taken);
    if (!problem.isEmpty())
        return u"%1 %2: %3"_s.arg(QLatin1String(setting.name), shown(payload), problem);
    value = taken;
    return {};
}

QByteArray reported(const Setting &setting, const Value &value)
{
    const auto digit = [](int n) { return QByteArray(1, char('0' + n)); };
    switch (setting.form) {
    case Form::Version:
    case Form::Symbol:
    case Form::FreeText:
        return value.text;
    // Padding restores the fixed width that takeCallsign() does not require: "AB" with SSID 9 is
    // reported as "AB", four spaces and "9".
    case Form::CallsignSsid:
        // The SSID character stays the tenth of the line.
        return value.text.leftJustified(longestCallsign, ' ') + char(ssidBias + value.number);
    case Form::Item:
        return digit(setting.first + value.number);
    case Form::FourDigits:
        return QByteArray::number(value.number).rightJustified(4, '0');
    case Form::Offsets:
        return digit(value.number) + offsetCharacter(value.longitude) +
               offsetCharacter(value.latitude);
    case Form::VirtualGps:
        return digit(value.number) + value.text;
    case Form::Frequency:
        // Both halves are padded because the number has lost its leading zeros: 1440050 gives
        // "144" and "0050".
        return QByteArray::number(value.number / 10'000).rightJustified(3, '0') + '.' +
               QByteArray::number(value.number % 10'000).rightJustified(4, '0');
    }
    return {};
}

QByteArray reportLine(int code, const QByteArray &value)
{
    return QByteArray::number(code).rightJustified(2, '0') + ' ' + value;
}

} // namespace Protocol
