// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/writechecks.h"

#include "config/numbers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

using Fields::Row;

namespace {

bool isOneByte(QChar c)
{
    return c.unicode() <= 0xff;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether one field guarded by the check passes it.
bool rowPasses(WriteCheck check, const Row &row, const FieldAccess &fields)
{
    if (check == WriteCheck::OutputModeChosen) {
        for (int index = 0; index < OutputModeCount; ++index) {
            if (fields.isOptionSelected(index))
                return true;
        }
        return false;
    }
    const QString text = fields.text(*row.field);
    switch (check) {
    case WriteCheck::None:
    case WriteCheck::OutputModeChosen:
        return true;
    case WriteCheck::DelayTime:
        // The digits the tracker counts seconds in: no sign, no point.
        return text.size() == row.typedLimit && std::all_of(text.cbegin(), text.cend(), isDigit);
    case WriteCheck::Offsets: {
        // A fraction goes to the nearest whole number, so anything short of the next one will do.
        const auto value = readNumber(text);
        return value && *value > row.numbers.first - 1 && *value < row.numbers.last + 1;
    }
    case WriteCheck::Frequency:
        return text.size() == row.typedLimit && readNumber(text).has_value();
    case WriteCheck::DigiPathItem:
    case WriteCheck::PttDelayItem:
    case WriteCheck::SymbolTableItem:
    case WriteCheck::TransModeItem:
        return Fields::items(row).contains(text);
    }
    return false;
}

// The first field the check guards that fails it.
const Row *failingRow(WriteCheck check, const FieldAccess &fields)
{
    for (const Row &row : Fields::table()) {
        if (row.check == check && !rowPasses(check, row, fields))
            return &row;
    }
    return nullptr;
}

// The field the check guards (the first, for the offsets).
const Row &guarded(WriteCheck check)
{
    const auto rows = Fields::table();
    return *std::find_if(rows.begin(), rows.end(),
                         [check](const Row &r) { return r.check == check; });
}

bool isItemCheck(WriteCheck check)
{
    return check == WriteCheck::DigiPathItem || check == WriteCheck::PttDelayItem ||
           check == WriteCheck::SymbolTableItem || check == WriteCheck::TransModeItem;
}

// The write sends the field's text as it stands. The delay time and the frequency need no look
// at their characters: their checks admit only ASCII. The position goes out only while the
// virtual GPS is on.
bool textSent(const Row &row, const FieldAccess &fields)
{
    if (row.kind != Fields::Kind::Text || row.check != WriteCheck::None)
        return false;
    return row.field != Field::VirtualGpsPosition || fields.checkState(Field::VirtualGps) == 1;
}

QString writeError(const QString &chinese, const QString &english)
{
    return u"写入出错，"_s + chinese + u"\r\n"_s + u"Write Error , "_s + english;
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

// Why a field failed its check, for a profile's key.
QString checkReason(WriteCheck check, const Row &row, const FieldAccess &fields)
{
    switch (check) {
    case WriteCheck::None:
        break;
    case WriteCheck::DelayTime:
        return u"must be four digits (0000-9999)"_s;
    case WriteCheck::Offsets:
        return u"must be a number from %1 to %2"_s.arg(row.numbers.first).arg(row.numbers.last);
    case WriteCheck::Frequency:
        return u"must be eight characters that read as a number (xxx.xxxx)"_s;
    case WriteCheck::OutputModeChosen:
        return u"none is selected; it must be one of "_s + quoted(Fields::items(row));
    case WriteCheck::DigiPathItem:
    case WriteCheck::PttDelayItem:
    case WriteCheck::SymbolTableItem:
    case WriteCheck::TransModeItem:
        return u"\"%1\" is not one of %2"_s.arg(shortened(fields.text(*row.field)),
                                                quoted(Fields::items(row)));
    }
    return QString();
}

// The SSID must be a number that has its character.
std::optional<PreflightFailure> ssidFailure(const Row &row, const FieldAccess &fields)
{
    const QString ssid = fields.text(*row.field);
    const QString shown = shortened(ssid);
    const QString caption = row.caption.toString();
    if (!readNumber(ssid))
        return PreflightFailure{
            row.field, u"\"%1\" is not a number"_s.arg(shown),
            writeError(caption + u"必须是数字"_s, caption + u" Must be a number ."_s)};
    if (!ssidCharacter(ssid))
        return PreflightFailure{
            row.field, u"%1 is out of range 0-15"_s.arg(shown),
            writeError(caption + u" "_s + shown + u" 超出范围0-15"_s,
                       caption + u" "_s + shown + u" is out of range 0-15 ."_s)};
    return std::nullopt;
}

} // namespace

bool hasLatin1Form(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), isOneByte);
}

bool checkPasses(WriteCheck check, const FieldAccess &fields)
{
    return failingRow(check, fields) == nullptr;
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
    case WriteCheck::OutputModeChosen:
    case WriteCheck::DigiPathItem:
    case WriteCheck::PttDelayItem:
    case WriteCheck::SymbolTableItem:
    case WriteCheck::TransModeItem:
        break;
    }
    const Row &row = guarded(check);
    const QString caption = row.caption.toString();
    const QString items = Fields::items(row).join(u", "_s);
    if (!isItemCheck(check))
        return writeError(caption + u"必须选择一项"_s,
                          caption + u" Must be one of "_s + items + u" ."_s);
    const QString english =
        listItems ? u" Must be one of "_s + items : u" Must be an item of its list"_s;
    return writeError(caption + u"必须是列表中的一项"_s, caption + english + u" ."_s);
}

bool isSendable(const WriteGroup &group, const FieldAccess &fields)
{
    return std::all_of(group.rows.cbegin(), group.rows.cend(), [&fields](const Row *row) {
        return !textSent(*row, fields) || hasLatin1Form(fields.text(*row->field));
    });
}

std::optional<PreflightFailure> preflightFailure(const FieldAccess &fields)
{
    // In sending order, so the message names the first field the write would stumble on.
    for (const WriteGroup &group : writeGroups()) {
        const WriteCheck check = group.checkBefore;
        if (check != WriteCheck::None) {
            // The offsets' range check also keeps their characters to one byte each.
            if (const Row *row = failingRow(check, fields))
                return PreflightFailure{row->field, checkReason(check, *row, fields),
                                        checkFailureMessage(check)};
        }
        for (const Row *row : group.rows) {
            if (textSent(*row, fields) && !hasLatin1Form(fields.text(*row->field)))
                return PreflightFailure{
                    row->field,
                    u"has characters the tracker cannot take (one byte each, Latin-1)"_s,
                    unsendableText(row->caption.toString())};
            if (row->field == Field::Ssid) {
                if (auto failure = ssidFailure(*row, fields))
                    return failure;
            }
        }
    }
    return std::nullopt;
}

QString preflightFailureMessage(const FieldAccess &fields)
{
    const auto failure = preflightFailure(fields);
    return failure ? failure->message : QString();
}
