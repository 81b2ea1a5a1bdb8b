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
static_assert(std::size(outputModes) == OutputModeCount);
constexpr NumberRange ssids{1, 14};
constexpr NumberRange offsets{-45, 45};

using K = Kind;
using W = Wire;
using C = Check;

// One row per field, in the order profiles write them. The typed limits of the texts whose width
// the protocol fixes are that width: the callsign takes six characters of its report line and
// the SSID's character follows them in the command; the delay time goes out as four digits
// without an end marker; the report carries eight characters of frequency and 27 of position.
// The comment and status run to the end of their line, so their boxes' limit is the form's only.
// "Load Default" sets its fields in an order in which no rule run by a later switch undoes an
// earlier setting. The write sends its groups in the order of their numbers; the tracker wants
// them so, not in the order of the codes.
// clang-format off
constexpr Row rows[] = {
    // name                field                      control    caption           kind           code wire       items        numbers base limit fixed default text                  state load group pause check
    {u"Version",            Field::Version,            u"Label17", u"Version",        K::Label,          0, W::Own,      {},           {},      0,  0, false, {},                              0,  0,  0,    0, C::None},
    {u"Callsign",           Field::Callsign,           u"Text1",   u"Callsign",       K::Text,           1, W::Own,      {},           {},      0,  6, true,  u"NOCALL",                       0,  1,  1,  100, C::None},
    {u"Ssid",               Field::Ssid,               u"Combo5",  u"SSID",           K::List,           1, W::Own,      {},           ssids,   0,  0, false, u"9",                            0,  2,  1,    0, C::None},
    {u"DigiPath",           Field::DigiPath,           u"Combo1",  u"Digi Path",      K::ChoiceList,     5, W::Item,     digiPaths,    {},      0,  0, false, u"WIDE1-1 WIDE2-1",              0,  3,  2,  100, C::DigiPathItem},
    {u"PttDelay",           Field::PttDelay,           u"Combo2",  u"PTT Delay",      K::List,           2, W::Item,     pttDelays,    {},      1,  0, false, u"300ms",                        0,  6,  3,   20, C::PttDelayItem},
    {u"SymbolTable",        Field::SymbolTable,        u"Combo7",  u"Symbol Table",   K::ChoiceList,     6, W::Own,      symbolTables, {},      0,  0, false, u"/",                            0,  4,  4,    0, C::SymbolTableItem},
    {u"SymbolCode",         Field::SymbolCode,         u"Text4",   u"Symbol",         K::Text,           6, W::Own,      {},           {},      0,  1, true,  u">",                            0,  5,  4,  200, C::None},
    {u"MicE",               Field::MicE,               u"Check1",  u"MIC-E",          K::Switch,         4, W::Switch,   {},           {},      0,  0, false, {},                              1,  7,  5,   20, C::None},
    {u"OutputMode",         std::nullopt,              u"Option2", u"Output",         K::OptionGroup,    3, W::Item,     outputModes,  {},      1,  0, false, {},                              0, 13,  6,  200, C::OutputModeChosen},
    {u"TransMode",          Field::TransMode,          u"Combo3",  u"trans Mode",     K::List,           7, W::Item,     transModes,   {},      1,  0, false, u"Manual",                       0, 11,  7,   50, C::TransModeItem},
    {u"DelayTime",          Field::DelayTime,          u"Text10",  u"Delay Time",     K::Text,           8, W::Text,     {},           {},      0,  4, true,  u"0015",                         0, 12,  8,   20, C::DelayTime},
    {u"StatusText",         Field::StatusText,         u"Text6",   u"Status Text",    K::Text,           9, W::Line,     {},           {},      0, 14, false, u"NORVO",                        0,  8,  9,  300, C::None},
    {u"CommentText",        Field::CommentText,        u"Text7",   u"Comment Text",   K::Text,          10, W::Line,     {},           {},      0, 14, false, u"144.640MHz",                   0,  9, 10,  300, C::None},
    {u"DigiEnable",         Field::DigiEnable,         u"Check2",  u"Digi Enable",    K::LockableSwitch,12, W::Switch,   {},           {},      0,  0, false, {},                              0, 10, 11,   20, C::None},
    {u"SavePower",          Field::SavePower,          u"Check5",  u"Save Power",     K::LockableSwitch,13, W::Switch,   {},           {},      0,  0, false, {},                              1, 17, 12,   20, C::None},
    {u"MapCorrection",      Field::MapCorrection,      u"Check4",  u"Map Correction", K::Switch,        14, W::Own,      {},           {},      0,  0, false, {},                              0, 14, 13,   30, C::None},
    {u"LongitudeOffset",    Field::LongitudeOffset,    u"Combo6",  u"Longitude",      K::List,          14, W::Own,      {},           offsets, 0,  0, false, u"0",                            0, 15, 13,    0, C::Offsets},
    {u"LatitudeOffset",     Field::LatitudeOffset,     u"Combo4",  u"Latitude",       K::List,          14, W::Own,      {},           offsets, 0,  0, false, u"0",                            0, 16, 13,    0, C::Offsets},
    {u"VirtualGps",         Field::VirtualGps,         u"Check6",  u"Virtual GPS",    K::Switch,        15, W::Own,      {},           {},      0,  0, false, {},                              0, 18, 14,   20, C::None},
    {u"VirtualGpsPosition", Field::VirtualGpsPosition, u"Text2",   u"Virtual GPS",    K::Text,          15, W::Own,      {},           {},      0, 27, true,  u"!3035.00N/11417.00ErPHG1010",  0, 19, 14,    0, C::None},
    {u"Frequency",          Field::Frequency,          u"Text3",   u"Tx/Rx",          K::Text,          16, W::Width,    {},           {},      0,  8, true,  u"144.6400",                     0, 20, 15,   50, C::Frequency},
    {u"BeepEnable",         Field::BeepEnable,         u"Check3",  u"Beep",           K::Switch,        17, W::SwitchOn, {},           {},      0,  0, false, {},                              1, 21, 16,   20, C::None},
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
static_assert(rowCount == FieldCount + 1, "one row for each Field and one for the option group");

// The write groups are numbered from 1 without a gap; each has one row that leads it (the one
// with the pause) and at most one check.
consteval bool groupsWhole()
{
    int last = 0;
    for (const Row &r : rows)
        last = std::max(last, r.group);
    for (int g = 1; g <= last; ++g) {
        int leads = 0;
        Check check = Check::None;
        for (const Row &r : rows) {
            if (r.group != g)
                continue;
            leads += r.pauseMs > 0 ? 1 : 0;
            if (r.check != Check::None && check != Check::None && r.check != check)
                return false;
            if (r.check != Check::None)
                check = r.check;
        }
        if (leads != 1)
            return false;
    }
    return true;
}
static_assert(groupsWhole(), "each write group needs one leading row and at most one check");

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

QStringList outputModeCaptions()
{
    return items(outputModeRow());
}

bool isReportCode(int code)
{
    return std::any_of(std::begin(rows), std::end(rows),
                       [code](const Row &r) { return r.code == code; });
}

QString command(const Row &row)
{
    return u"@%1"_s.arg(row.code, 2, 10, QChar(u'0'));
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
        return QChar(offsetStandIn);
    return QChar(char16_t(offsetBias + offset));
}

int offsetFromChar(QChar c)
{
    if (c.unicode() == offsetStandIn)
        return displacedOffset;
    return c.unicode() - offsetBias;
}

} // namespace Fields
