// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/fields.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace Fields {

namespace {

constexpr QStringView pttDelays[] = {u"60ms",  u"120ms", u"180ms", u"300ms",
                                     u"480ms", u"600ms", u"1000ms"};
constexpr QStringView digiPaths[] = {u"Non", u"WIDE1-1", u"WIDE1-1 WIDE2-1", u"WIDE1-1 WIDE2-2"};
constexpr QStringView symbolTables[] = {u"/", u"\\"};
constexpr QStringView transModes[] = {u"Manual", u"Auto", u"Manual+Auto", u"Smart",
                                      u"Smart+Manual"};
constexpr QStringView outputModes[] = {u"KISS Out", u"Waypoint Out", u"UI Out"};
constexpr NumberRange ssids{1, 14};
constexpr NumberRange offsets{-45, 45};

using K = Kind;

// One row per field, in the order profiles write them. The typed limits of the texts whose width
// the protocol fixes are that width: the callsign takes six characters of its report line and
// the SSID's character follows them in the command; the delay time goes out as four digits
// without an end marker; the report carries eight characters of frequency and 27 of position.
// The comment and status run to the end of their line, so their boxes' limit is the form's only.
// "Load Default" sets its fields in an order in which no rule run by a later switch undoes an
// earlier setting.
// clang-format off
constexpr Row rows[] = {
    // name                field                      kind            code items        numbers  limit  fixed  default text                    state  load
    {u"Version",            Field::Version,            K::Label,          0, {},           {},       0, false, {},                                0,  0},
    {u"Callsign",           Field::Callsign,           K::Text,           1, {},           {},       6, true,  u"NOCALL",                         0,  1},
    {u"Ssid",               Field::Ssid,               K::List,           1, {},           ssids,    0, false, u"9",                              0,  2},
    {u"DigiPath",           Field::DigiPath,           K::ChoiceList,     5, digiPaths,    {},       0, false, u"WIDE1-1 WIDE2-1",                0,  3},
    {u"PttDelay",           Field::PttDelay,           K::List,           2, pttDelays,    {},       0, false, u"300ms",                          0,  6},
    {u"SymbolTable",        Field::SymbolTable,        K::ChoiceList,     6, symbolTables, {},       0, false, u"/",                              0,  4},
    {u"SymbolCode",         Field::SymbolCode,         K::Text,           6, {},           {},       1, true,  u">",                              0,  5},
    {u"MicE",               Field::MicE,               K::Switch,         4, {},           {},       0, false, {},                                1,  7},
    {u"OutputMode",         std::nullopt,              K::OptionGroup,    3, outputModes,  {},       0, false, {},                                0, 13},
    {u"TransMode",          Field::TransMode,          K::List,           7, transModes,   {},       0, false, u"Manual",                         0, 11},
    {u"DelayTime",          Field::DelayTime,          K::Text,           8, {},           {},       4, true,  u"0015",                           0, 12},
    {u"StatusText",         Field::StatusText,         K::Text,           9, {},           {},      14, false, u"NORVO",                          0,  8},
    {u"CommentText",        Field::CommentText,        K::Text,          10, {},           {},      14, false, u"144.640MHz",                     0,  9},
    {u"DigiEnable",         Field::DigiEnable,         K::LockableSwitch,12, {},           {},       0, false, {},                                0, 10},
    {u"SavePower",          Field::SavePower,          K::LockableSwitch,13, {},           {},       0, false, {},                                1, 17},
    {u"MapCorrection",      Field::MapCorrection,      K::Switch,        14, {},           {},       0, false, {},                                0, 14},
    {u"LongitudeOffset",    Field::LongitudeOffset,    K::List,          14, {},           offsets,  0, false, u"0",                              0, 15},
    {u"LatitudeOffset",     Field::LatitudeOffset,     K::List,          14, {},           offsets,  0, false, u"0",                              0, 16},
    {u"VirtualGps",         Field::VirtualGps,         K::Switch,        15, {},           {},       0, false, {},                                0, 18},
    {u"VirtualGpsPosition", Field::VirtualGpsPosition, K::Text,          15, {},           {},      27, true,  u"!3035.00N/11417.00ErPHG1010",    0, 19},
    {u"Frequency",          Field::Frequency,          K::Text,          16, {},           {},       8, true,  u"144.6400",                       0, 20},
    {u"BeepEnable",         Field::BeepEnable,         K::Switch,        17, {},           {},       0, false, {},                                1, 21},
};
// clang-format on
constexpr qsizetype rowCount = std::size(rows);

// Every field has its row, and only one.
consteval bool everyFieldOnce()
{
    for (int f = 0; f < FieldCount; ++f) {
        int seen = 0;
        for (const Row &r : rows)
            seen += r.field && int(*r.field) == f ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}
static_assert(everyFieldOnce(), "each Field needs exactly one row");

// The rows by field, found once.
const std::array<const Row *, FieldCount> &rowsByField()
{
    static const auto byField = [] {
        std::array<const Row *, FieldCount> all{};
        for (const Row &r : rows) {
            if (r.field)
                all[size_t(*r.field)] = &r;
        }
        return all;
    }();
    return byField;
}

QStringList buildItems(const Row &r)
{
    QStringList items;
    for (const QStringView word : r.words)
        items.append(word.toString());
    for (int n = r.numbers.first; n <= r.numbers.last; ++n)
        items.append(QString::number(n));
    return items;
}

// -16 would be encoded as "@", which opens every command; the tracker uses the code of -47.
constexpr int displacedOffset = -16;
constexpr char16_t displacedOffsetCode = u'!';

} // namespace

std::span<const Row> table()
{
    return rows;
}

const Row &row(Field field)
{
    return *rowsByField()[size_t(field)];
}

const Row &outputModeRow()
{
    static const Row &found = *std::find_if(
        std::begin(rows), std::end(rows), [](const Row &r) { return r.kind == Kind::OptionGroup; });
    return found;
}

QList<const Row *> inLoadOrder()
{
    QList<const Row *> ordered;
    for (const Row &r : rows) {
        if (r.loadOrder > 0)
            ordered.append(&r);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const Row *a, const Row *b) { return a->loadOrder < b->loadOrder; });
    return ordered;
}

QString profileKey(Field field)
{
    const Row &r = row(field);
    return r.kind == Kind::Label ? QString() : r.name.toString();
}

// The lists are built once: the report decoding asks for them with every line it decodes.
QStringList items(const Row &r)
{
    static const auto all = [] {
        std::array<QStringList, rowCount> lists;
        for (qsizetype i = 0; i < rowCount; ++i)
            lists[size_t(i)] = buildItems(rows[i]);
        return lists;
    }();
    return all[size_t(&r - rows)];
}

QStringList items(Field field)
{
    return items(row(field));
}

QStringList ssidItems()
{
    return items(Field::Ssid);
}

QStringList pttDelayItems()
{
    return items(Field::PttDelay);
}

QStringList digiPathItems()
{
    return items(Field::DigiPath);
}

QStringList symbolTableItems()
{
    return items(Field::SymbolTable);
}

QStringList offsetItems()
{
    return items(Field::LongitudeOffset);
}

QStringList transModeItems()
{
    return items(Field::TransMode);
}

QStringList outputModeCaptions()
{
    return items(outputModeRow());
}

bool isReportCode(int code)
{
    return std::any_of(std::begin(rows), std::end(rows),
                       [code](const Row &r) { return r.code == code; });
}

bool delayTimeEditable(const QString &transMode)
{
    return transMode != u"Smart"_s && transMode != u"Smart+Manual"_s;
}

int maxTypedLength(Field field)
{
    return row(field).typedLimit;
}

int protocolWidth(Field field)
{
    const Row &r = row(field);
    return r.widthFixed ? r.typedLimit : 0;
}

QChar ssidChar(int ssid)
{
    return QChar(char16_t(ssidBias + ssid));
}

int ssidFromChar(QChar c)
{
    return c.unicode() - ssidBias;
}

QChar offsetChar(int offset)
{
    if (offset == displacedOffset)
        return QChar(displacedOffsetCode);
    return QChar(char16_t(offsetBias + offset));
}

int offsetFromChar(QChar c)
{
    if (c.unicode() == displacedOffsetCode)
        return displacedOffset;
    return c.unicode() - offsetBias;
}

} // namespace Fields
