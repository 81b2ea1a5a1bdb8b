// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/writegroups.h"

#include "config/numbers.h"
#include "config/writechecks.h"

using namespace Qt::StringLiterals;

using Fields::Row;
using Fields::Wire;

namespace {

// Free texts may hold blanks, so the tracker needs an end marker it cannot confuse with them.
const QString freeTextEnd = QString(QChar(0)) + u"\r\n"_s;

// A number whose character code, bias added, still fits in the one byte the tracker reads.
bool fitsOneByte(int bias, int n)
{
    return bias + n >= 0 && bias + n <= 0xff;
}

// APRS numbers a station's SSIDs 0 to 15. A larger one would go out as "@" (16) or beyond, which
// opens a new command in mid-value; a negative one as a control character.
constexpr int largestSsid = 15;

QString digit(int n)
{
    return QString(QChar(char16_t(u'0' + n)));
}

// A greyed switch (a model without it) sends nothing.
bool sendSwitch(const FieldAccess &fields, WriteSink &sink, const Row &row)
{
    const int state = fields.checkState(*row.field);
    return (state != 0 && state != 1) || sink.send(Fields::command(row) + digit(state));
}

// A list sends the number of the item its text matches exactly; its check keeps a text that
// matches no item from getting this far. Each selected option sends its own.
bool sendItem(const FieldAccess &fields, WriteSink &sink, const Row &row)
{
    if (!row.field) {
        for (int index = 0; index < OutputModeCount; ++index) {
            if (fields.isOptionSelected(index) &&
                !sink.send(Fields::command(row) + digit(row.base + index)))
                return false;
        }
        return true;
    }
    const qsizetype i = Fields::items(row).indexOf(fields.text(*row.field));
    return i < 0 || sink.send(Fields::command(row) + digit(row.base + int(i)));
}

// A field whose value the protocol states in one of the common forms.
bool sendRow(const FieldAccess &fields, WriteSink &sink, const Row &row)
{
    switch (row.wire) {
    case Wire::Switch:
    case Wire::SwitchOn:
        return sendSwitch(fields, sink, row);
    case Wire::Item:
        return sendItem(fields, sink, row);
    case Wire::Text:
    case Wire::Width:
        return sink.send(Fields::command(row) + fields.text(*row.field));
    case Wire::Line:
        return sink.send(Fields::command(row) + fields.text(*row.field) + freeTextEnd);
    case Wire::Own:
        break;
    }
    return true;
}

// The SSID's character follows the callsign directly.
bool sendCallsign(FieldAccess &fields, WriteSink &sink)
{
    const auto ssid = ssidCharacter(fields.text(Field::Ssid));
    return !ssid || sink.send(Fields::command(Fields::row(Field::Callsign)) +
                              fields.text(Field::Callsign) + *ssid);
}

// The symbol's code goes before its table's character.
bool sendSymbol(FieldAccess &fields, WriteSink &sink)
{
    const QString table = fields.text(Field::SymbolTable);
    if (!Fields::items(Field::SymbolTable).contains(table))
        return true;
    return sink.send(Fields::command(Fields::row(Field::SymbolCode)) +
                     fields.text(Field::SymbolCode) + table);
}

// The switch, then one character for each offset.
bool sendMapCorrection(FieldAccess &fields, WriteSink &sink)
{
    const int state = fields.checkState(Field::MapCorrection);
    const auto longitude = wholeNumber(fields.text(Field::LongitudeOffset));
    const auto latitude = wholeNumber(fields.text(Field::LatitudeOffset));
    if ((state != 0 && state != 1) || !longitude || !latitude ||
        !fitsOneByte(Fields::offsetBias, *longitude) || !fitsOneByte(Fields::offsetBias, *latitude))
        return true;
    return sink.send(Fields::command(Fields::row(Field::MapCorrection)) + digit(state) +
                     Fields::offsetChar(*longitude) + Fields::offsetChar(*latitude));
}

// The position follows "@151" in a send of its own, once the tracker has had time to switch.
bool sendVirtualGps(FieldAccess &fields, WriteSink &sink)
{
    const QString command = Fields::command(Fields::row(Field::VirtualGps));
    if (fields.checkState(Field::VirtualGps) == 1) {
        if (!sink.send(command + digit(1)) || !sink.pause(10))
            return false;
        // The position may have been edited during the pause.
        if (!hasLatin1Form(fields.text(Field::VirtualGpsPosition)) ||
            !sink.send(fields.text(Field::VirtualGpsPosition) + freeTextEnd) || !sink.pause(600))
            return false;
    }
    // Read again: the box may have been unchecked during the pauses.
    return fields.checkState(Field::VirtualGps) != 0 || sink.send(command + digit(0));
}

// The groups whose protocol is their own, by the field that leads them.
struct OwnGroup
{
    Field lead;
    bool (*send)(FieldAccess &fields, WriteSink &sink);
};
constexpr OwnGroup ownGroups[] = {
    {Field::Callsign, sendCallsign},
    {Field::SymbolCode, sendSymbol},
    {Field::MapCorrection, sendMapCorrection},
    {Field::VirtualGps, sendVirtualGps},
};

QList<WriteGroup> buildGroups()
{
    QList<WriteGroup> groups;
    for (int number = 1;; ++number) {
        WriteGroup group{nullptr, {}, Fields::Check::None, 0, {}};
        for (const Row &row : Fields::table()) {
            if (row.group != number)
                continue;
            group.rows.append(&row);
            if (row.pauseMs > 0) {
                group.lead = &row;
                group.pauseMs = row.pauseMs;
                group.label = row.caption.toString();
            }
            if (row.check != Fields::Check::None)
                group.checkBefore = row.check;
        }
        if (group.rows.isEmpty())
            return groups;
        groups.append(group);
    }
}

const QList<WriteGroup> &groups()
{
    static const QList<WriteGroup> all = buildGroups();
    return all;
}

} // namespace

std::optional<QChar> ssidCharacter(const QString &ssidText)
{
    const auto ssid = wholeNumber(ssidText);
    if (!ssid || *ssid < 0 || *ssid > largestSsid)
        return std::nullopt;
    return Fields::ssidChar(*ssid);
}

bool WriteGroup::run(FieldAccess &fields, WriteSink &sink) const
{
    for (const OwnGroup &own : ownGroups) {
        if (lead->field == own.lead)
            return own.send(fields, sink);
    }
    for (const Row *row : rows) {
        if (!sendRow(fields, sink, *row))
            return false;
    }
    return true;
}

std::span<const WriteGroup> writeGroups()
{
    return groups();
}

QString WriteOutcome::label() const
{
    return group >= 0 && group < int(groups().size()) ? groups().at(group).label : QString();
}

WriteOutcome runWrite(FieldAccess &fields, WriteSink &sink)
{
    const auto all = writeGroups();
    for (int index = 0; index < int(all.size()); ++index) {
        const WriteGroup &group = all[index];
        // Fields stay editable during the pauses, so each check runs again where it guards.
        if (group.checkBefore != Fields::Check::None && !checkPasses(group.checkBefore, fields))
            return {WriteOutcome::End::CheckFailed, index, group.checkBefore};
        if (!isSendable(group, fields))
            return {WriteOutcome::End::Unsendable, index};
        // The sink knows whether a pause inside the group ended it; to the write it is the same.
        if (!group.run(fields, sink))
            return {WriteOutcome::End::SendFailed, index};
        if (!sink.pause(group.pauseMs))
            return {WriteOutcome::End::Stopped, index + 1};
    }
    return {};
}
