// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/writegroups.h"

#include "config/fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Free texts may hold blanks, so the tracker needs an end marker it cannot confuse with them.
const QString freeTextEnd = QString(QChar(0)) + u"\r\n"_s;

// Far beyond every value the tracker knows, but small enough to convert to int safely.
constexpr double largestEncodable = 1e6;

// Fractions go to the nearest whole number, halves to the even one (2.5 gives 2, 3.5 gives 4).
std::optional<int> wholeNumber(const QString &text)
{
    const auto value = readNumber(text);
    if (!value || std::fabs(*value) > largestEncodable)
        return std::nullopt;
    double whole = std::round(*value);
    if (std::fabs(*value - std::trunc(*value)) == 0.5)
        whole = 2.0 * std::round(*value / 2.0);
    return int(whole);
}

bool isOneByte(QChar c)
{
    return c.unicode() <= 0xff;
}

bool hasLatin1Form(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), isOneByte);
}

// A number whose character code, bias added, still fits in the one byte the tracker reads.
bool fitsOneByte(int bias, int n)
{
    return bias + n >= 0 && bias + n <= 0xff;
}

// APRS numbers a station's SSIDs 0 to 15. A larger one would go out as "@" (16) or beyond, which
// opens a new command in mid-value; a negative one as a control character.
constexpr int largestSsid = 15;

std::optional<QChar> ssidCharacter(const FieldAccess &fields)
{
    const auto ssid = wholeNumber(fields.text(Field::Ssid));
    if (!ssid || *ssid < 0 || *ssid > largestSsid)
        return std::nullopt;
    return Fields::ssidChar(*ssid);
}

QString digit(int n)
{
    return QString(QChar(char16_t(u'0' + n)));
}

// A list field sends the number of the item its text matches exactly; its check keeps a text
// that matches no item from getting this far.
bool sendMatchingItem(const FieldAccess &fields, WriteSink &sink, Field field,
                      const QString &command, const QStringList &items, int firstNumber)
{
    const qsizetype i = items.indexOf(fields.text(field));
    return i < 0 || sink.send(command + digit(firstNumber + int(i)));
}

// A greyed switch (a model without it) sends nothing.
bool sendSwitch(const FieldAccess &fields, WriteSink &sink, Field field, const QString &command)
{
    const int state = fields.checkState(field);
    return (state != 0 && state != 1) || sink.send(command + digit(state));
}

bool sendFreeText(const FieldAccess &fields, WriteSink &sink, Field field, const QString &command)
{
    return sink.send(command + fields.text(field) + freeTextEnd);
}

bool sendCallsign(FieldAccess &fields, WriteSink &sink)
{
    const auto ssid = ssidCharacter(fields);
    return !ssid || sink.send(u"@01"_s + fields.text(Field::Callsign) + *ssid);
}

bool sendDigiPath(FieldAccess &fields, WriteSink &sink)
{
    return sendMatchingItem(fields, sink, Field::DigiPath, u"@05"_s, Fields::digiPathItems(), 0);
}

bool sendPttDelay(FieldAccess &fields, WriteSink &sink)
{
    return sendMatchingItem(fields, sink, Field::PttDelay, u"@02"_s, Fields::pttDelayItems(), 1);
}

bool sendSymbol(FieldAccess &fields, WriteSink &sink)
{
    const QString table = fields.text(Field::SymbolTable);
    if (!Fields::symbolTableItems().contains(table))
        return true;
    return sink.send(u"@06"_s + fields.text(Field::SymbolCode) + table);
}

bool sendMicE(FieldAccess &fields, WriteSink &sink)
{
    return sendSwitch(fields, sink, Field::MicE, u"@04"_s);
}

bool sendOutputMode(FieldAccess &fields, WriteSink &sink)
{
    for (int index = 0; index < 3; ++index) {
        if (fields.isOptionSelected(index) && !sink.send(u"@03"_s + digit(index + 1)))
            return false;
    }
    return true;
}

bool sendTransMode(FieldAccess &fields, WriteSink &sink)
{
    return sendMatchingItem(fields, sink, Field::TransMode, u"@07"_s, Fields::transModeItems(), 1);
}

bool sendDelayTime(FieldAccess &fields, WriteSink &sink)
{
    return sink.send(u"@08"_s + fields.text(Field::DelayTime));
}

bool sendStatusText(FieldAccess &fields, WriteSink &sink)
{
    return sendFreeText(fields, sink, Field::StatusText, u"@09"_s);
}

bool sendCommentText(FieldAccess &fields, WriteSink &sink)
{
    return sendFreeText(fields, sink, Field::CommentText, u"@10"_s);
}

bool sendDigiEnable(FieldAccess &fields, WriteSink &sink)
{
    return sendSwitch(fields, sink, Field::DigiEnable, u"@12"_s);
}

bool sendSavePower(FieldAccess &fields, WriteSink &sink)
{
    return sendSwitch(fields, sink, Field::SavePower, u"@13"_s);
}

// The boxes show -16 while the command is built from -47, the value whose code the tracker
// accepts in place of the "@" that -16 would give; they read as before once the group ends.
bool sendMapCorrection(FieldAccess &fields, WriteSink &sink)
{
    const std::array boxes{Field::LongitudeOffset, Field::LatitudeOffset};
    for (Field box : boxes) {
        if (readNumber(fields.text(box)) == -16.0)
            fields.setText(box, u"-47"_s);
    }

    const int state = fields.checkState(Field::MapCorrection);
    const auto longitude = wholeNumber(fields.text(Field::LongitudeOffset));
    const auto latitude = wholeNumber(fields.text(Field::LatitudeOffset));
    bool sent = true;
    if ((state == 0 || state == 1) && longitude && latitude) {
        if (fitsOneByte(Fields::offsetBias, *longitude) &&
            fitsOneByte(Fields::offsetBias, *latitude))
            sent = sink.send(u"@14"_s + digit(state) + Fields::offsetChar(*longitude) +
                             Fields::offsetChar(*latitude));
    }

    for (Field box : boxes) {
        if (readNumber(fields.text(box)) == -47.0)
            fields.setText(box, u"-16"_s);
    }
    return sent;
}

// The position follows "@151" in a send of its own, once the tracker has had time to switch.
bool sendVirtualGps(FieldAccess &fields, WriteSink &sink)
{
    if (fields.checkState(Field::VirtualGps) == 1) {
        if (!sink.send(u"@151"_s) || !sink.pause(10))
            return false;
        // The position may have been edited during the pause.
        if (!hasLatin1Form(fields.text(Field::VirtualGpsPosition)) ||
            !sink.send(fields.text(Field::VirtualGpsPosition) + freeTextEnd) || !sink.pause(600))
            return false;
    }
    // Read again: the box may have been unchecked during the pauses.
    return fields.checkState(Field::VirtualGps) != 0 || sink.send(u"@150"_s);
}

bool sendFrequency(FieldAccess &fields, WriteSink &sink)
{
    return sink.send(u"@16"_s + fields.text(Field::Frequency));
}

bool sendBeepEnable(FieldAccess &fields, WriteSink &sink)
{
    return sendSwitch(fields, sink, Field::BeepEnable, u"@17"_s);
}

bool nothingFree(const FieldAccess &)
{
    return true;
}

bool callsignSendable(const FieldAccess &fields)
{
    return hasLatin1Form(fields.text(Field::Callsign));
}

bool symbolSendable(const FieldAccess &fields)
{
    return hasLatin1Form(fields.text(Field::SymbolCode));
}

bool statusSendable(const FieldAccess &fields)
{
    return hasLatin1Form(fields.text(Field::StatusText));
}

bool commentSendable(const FieldAccess &fields)
{
    return hasLatin1Form(fields.text(Field::CommentText));
}

bool positionSendable(const FieldAccess &fields)
{
    return fields.checkState(Field::VirtualGps) != 1 ||
           hasLatin1Form(fields.text(Field::VirtualGpsPosition));
}

// Delay time and frequency need no text check: their checks admit only ASCII.
constexpr std::array<WriteGroup, 16> groups{{
    {WriteCheck::None, 100, u"Callsign", sendCallsign, callsignSendable},
    {WriteCheck::DigiPathItem, 100, u"Digi Path", sendDigiPath, nothingFree},
    {WriteCheck::PttDelayItem, 20, u"PTT Delay", sendPttDelay, nothingFree},
    {WriteCheck::SymbolTableItem, 200, u"Symbol", sendSymbol, symbolSendable},
    {WriteCheck::None, 20, u"MIC-E", sendMicE, nothingFree},
    {WriteCheck::OutputModeChosen, 200, u"Output", sendOutputMode, nothingFree},
    {WriteCheck::TransModeItem, 50, u"trans Mode", sendTransMode, nothingFree},
    {WriteCheck::DelayTime, 20, u"Delay Time", sendDelayTime, nothingFree},
    {WriteCheck::None, 300, u"Status Text", sendStatusText, statusSendable},
    {WriteCheck::None, 300, u"Comment Text", sendCommentText, commentSendable},
    {WriteCheck::None, 20, u"Digi Enable", sendDigiEnable, nothingFree},
    {WriteCheck::None, 20, u"Save Power", sendSavePower, nothingFree},
    {WriteCheck::Offsets, 30, u"Map Correction", sendMapCorrection, nothingFree},
    {WriteCheck::None, 20, u"Virtual GPS", sendVirtualGps, positionSendable},
    {WriteCheck::Frequency, 50, u"Tx/Rx", sendFrequency, nothingFree},
    {WriteCheck::None, 20, u"Beep", sendBeepEnable, nothingFree},
}};

// The delay time goes out as the four digits the tracker counts seconds in: no sign, no point.
bool isFourDigits(const QString &text)
{
    return text.size() == 4 &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isNumberOfLength(const QString &text, qsizetype length)
{
    return text.size() == length && readNumber(text).has_value();
}

bool isOffsetInRange(const QString &text)
{
    const auto value = readNumber(text);
    return value && *value > -46.0 && *value < 46.0;
}

QString writeError(const QString &chinese, const QString &english)
{
    return u"写入出错，"_s + chinese + u"\r\n"_s + u"Write Error , "_s + english;
}

// The list a check holds a field's text to, and the field's name in the check's message.
struct ItemCheck
{
    Field field;
    const char16_t *label;
};

std::optional<ItemCheck> itemCheck(WriteCheck check)
{
    switch (check) {
    case WriteCheck::DigiPathItem:
        return ItemCheck{Field::DigiPath, u"Digi Path"};
    case WriteCheck::PttDelayItem:
        return ItemCheck{Field::PttDelay, u"PTT Delay"};
    case WriteCheck::SymbolTableItem:
        return ItemCheck{Field::SymbolTable, u"Symbol Table"};
    case WriteCheck::TransModeItem:
        return ItemCheck{Field::TransMode, u"trans Mode"};
    default:
        return std::nullopt;
    }
}

// A typed value named in a message; a freak length would push the English line out of sight.
QString shortened(const QString &value)
{
    constexpr qsizetype longest = 12;
    constexpr qsizetype kept = 5;
    if (value.size() <= longest)
        return value;
    return value.left(kept) + u"…"_s + value.right(kept);
}

// Items as a profile's messages name them.
QString quoted(const QStringList &items)
{
    return u"\""_s + items.join(u"\", \""_s) + u"\""_s;
}

QString unsendableText(const QString &label)
{
    return writeError(label + u"含有无法发送的字符"_s,
                      label + u" has characters that cannot be sent ."_s);
}

} // namespace

std::span<const WriteGroup> writeGroups()
{
    return groups;
}

QString WriteOutcome::label() const
{
    return group >= 0 && group < int(groups.size()) ? QString::fromUtf16(groups[group].label)
                                                    : QString();
}

WriteOutcome runWrite(FieldAccess &fields, WriteSink &sink)
{
    for (int index = 0; index < int(groups.size()); ++index) {
        const WriteGroup &group = groups[index];
        // Fields stay editable during the pauses, so each check runs again where it guards.
        if (group.checkBefore != WriteCheck::None && !checkPasses(group.checkBefore, fields))
            return {WriteOutcome::End::CheckFailed, index, group.checkBefore};
        if (!group.sendable(fields))
            return {WriteOutcome::End::Unsendable, index};
        // The sink knows whether a pause inside the group ended it; to the write it is the same.
        if (!group.run(fields, sink))
            return {WriteOutcome::End::SendFailed, index};
        if (!sink.pause(group.pauseMs))
            return {WriteOutcome::End::Stopped, index + 1};
    }
    return {};
}

bool checkPasses(WriteCheck check, const FieldAccess &fields)
{
    switch (check) {
    case WriteCheck::None:
        return true;
    case WriteCheck::DelayTime:
        return isFourDigits(fields.text(Field::DelayTime));
    case WriteCheck::Offsets:
        return isOffsetInRange(fields.text(Field::LongitudeOffset)) &&
               isOffsetInRange(fields.text(Field::LatitudeOffset));
    case WriteCheck::Frequency:
        return isNumberOfLength(fields.text(Field::Frequency), 8);
    case WriteCheck::DigiPathItem:
    case WriteCheck::PttDelayItem:
    case WriteCheck::SymbolTableItem:
    case WriteCheck::TransModeItem: {
        const Field field = itemCheck(check)->field;
        return Fields::items(field).contains(fields.text(field));
    }
    case WriteCheck::OutputModeChosen:
        for (int index = 0; index < int(Fields::outputModeCaptions().size()); ++index) {
            if (fields.isOptionSelected(index))
                return true;
        }
        return false;
    }
    return false;
}

QString checkFailureMessage(WriteCheck check, bool listItems)
{
    switch (check) {
    case WriteCheck::None:
        return QString();
    case WriteCheck::DelayTime:
        return u"写入出错Delay Time取值必须是0000-9999\r\n"
               u"Write Error , Delay Time Value Must be 0000-9999 ."_s;
    case WriteCheck::Offsets:
        return u"写入出错，精度和纬度的纠偏范围为-45 ---45之间\r\n"
               u"Write Error , Longitude And Latitude Value Must be -45 ---45 Between"_s;
    case WriteCheck::Frequency:
        return u"写入出错Tx/Rx取值必须是xxx.xxxx\r\n"
               u"Write Error , Tx/Rx Value Must be xxx.xxxx ."_s;
    case WriteCheck::DigiPathItem:
    case WriteCheck::PttDelayItem:
    case WriteCheck::SymbolTableItem:
    case WriteCheck::TransModeItem: {
        const ItemCheck item = *itemCheck(check);
        const QString label = QString::fromUtf16(item.label);
        const QString english =
            listItems ? u" Must be one of "_s + Fields::items(item.field).join(u", "_s)
                      : u" Must be an item of its list"_s;
        return writeError(label + u"必须是列表中的一项"_s, label + english + u" ."_s);
    }
    case WriteCheck::OutputModeChosen:
        return writeError(u"Output必须选择一项"_s, u"Output Must be one of "_s +
                                                       Fields::outputModeCaptions().join(u", "_s) +
                                                       u" ."_s);
    }
    return QString();
}

std::optional<PreflightFailure> preflightFailure(const FieldAccess &fields)
{
    const QString notLatin1 = u"has characters the tracker cannot take (one byte each, Latin-1)"_s;
    const auto unsendable = [&](Field field, const QString &label) {
        return PreflightFailure{field, notLatin1, unsendableText(label)};
    };
    const auto failedCheck = [](Field field, WriteCheck check, const QString &reason) {
        return PreflightFailure{field, reason, checkFailureMessage(check)};
    };
    const auto notAnItem = [&fields](WriteCheck check) {
        const Field field = itemCheck(check)->field;
        return PreflightFailure{field,
                                u"\"%1\" is not one of %2"_s.arg(shortened(fields.text(field)),
                                                                 quoted(Fields::items(field))),
                                checkFailureMessage(check)};
    };
    // In sending order, so the message names the first field the write would stumble on. The
    // delay time and the frequency need no text check: checks A and C admit only ASCII.
    if (!hasLatin1Form(fields.text(Field::Callsign)))
        return unsendable(Field::Callsign, u"Callsign"_s);
    const QString ssid = fields.text(Field::Ssid);
    const QString shownSsid = shortened(ssid);
    if (!readNumber(ssid))
        return PreflightFailure{Field::Ssid, u"\"%1\" is not a number"_s.arg(shownSsid),
                                writeError(u"SSID必须是数字"_s, u"SSID Must be a number ."_s)};
    if (!ssidCharacter(fields))
        return PreflightFailure{Field::Ssid, u"%1 is out of range 0-15"_s.arg(shownSsid),
                                writeError(u"SSID "_s + shownSsid + u" 超出范围0-15"_s,
                                           u"SSID "_s + shownSsid + u" is out of range 0-15 ."_s)};
    for (const WriteCheck list :
         {WriteCheck::DigiPathItem, WriteCheck::PttDelayItem, WriteCheck::SymbolTableItem}) {
        if (!checkPasses(list, fields))
            return notAnItem(list);
    }
    if (!hasLatin1Form(fields.text(Field::SymbolCode)))
        return unsendable(Field::SymbolCode, u"Symbol"_s);
    if (!checkPasses(WriteCheck::OutputModeChosen, fields))
        return PreflightFailure{std::nullopt,
                                u"none is selected; it must be one of "_s +
                                    quoted(Fields::outputModeCaptions()),
                                checkFailureMessage(WriteCheck::OutputModeChosen)};
    if (!checkPasses(WriteCheck::TransModeItem, fields))
        return notAnItem(WriteCheck::TransModeItem);
    if (!checkPasses(WriteCheck::DelayTime, fields))
        return failedCheck(Field::DelayTime, WriteCheck::DelayTime,
                           u"must be four digits (0000-9999)"_s);
    if (!hasLatin1Form(fields.text(Field::StatusText)))
        return unsendable(Field::StatusText, u"Status Text"_s);
    if (!hasLatin1Form(fields.text(Field::CommentText)))
        return unsendable(Field::CommentText, u"Comment Text"_s);
    // The offsets' range check also keeps their characters to one byte each.
    if (!checkPasses(WriteCheck::Offsets, fields))
        return failedCheck(isOffsetInRange(fields.text(Field::LongitudeOffset))
                               ? Field::LatitudeOffset
                               : Field::LongitudeOffset,
                           WriteCheck::Offsets, u"must be a number from -45 to 45"_s);
    if (fields.checkState(Field::VirtualGps) == 1 &&
        !hasLatin1Form(fields.text(Field::VirtualGpsPosition)))
        return unsendable(Field::VirtualGpsPosition, u"Virtual GPS"_s);
    if (!checkPasses(WriteCheck::Frequency, fields))
        return failedCheck(Field::Frequency, WriteCheck::Frequency,
                           u"must be eight characters that read as a number (xxx.xxxx)"_s);
    return std::nullopt;
}

QString preflightFailureMessage(const FieldAccess &fields)
{
    const auto failure = preflightFailure(fields);
    return failure ? failure->message : QString();
}

// A number is an optional sign and decimal digits with at most one decimal point among them,
// and nothing else: no blanks, no exponent, no group separators. The point is always ".",
// whatever the machine's locale says.
std::optional<double> readNumber(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    bool seenDigit = false;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            seenDigit = true;
        else if (c == u'.' && !seenPoint)
            seenPoint = true;
        else
            return std::nullopt;
    }
    if (!seenDigit)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}
