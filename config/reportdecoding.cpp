// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/reportdecoding.h"

#include "config/fieldrules.h"
#include "config/fields.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The line is decoded again after every received byte, so any character may not have arrived
// yet; such a character matches nothing.
class ReportLine
{
public:
    explicit ReportLine(const QString &line) : m_line(line) {}

    // Positions count from 1, as the tracker's report format does.
    std::optional<QChar> at(qsizetype pos) const
    {
        if (pos > m_line.size())
            return std::nullopt;
        return m_line.at(pos - 1);
    }
    bool is(qsizetype pos, char16_t c) const
    {
        const auto ch = at(pos);
        return ch && ch->unicode() == c;
    }
    // The characters of the range that have arrived, possibly none.
    QString text(qsizetype from, qsizetype count = -1) const
    {
        if (from > m_line.size())
            return QString();
        return m_line.mid(from - 1, count);
    }

private:
    const QString &m_line;
};

// Where a report line's value begins.
constexpr qsizetype valueAt = 4;

// The number a selector digit stands for, counted from the row's base; nothing when the digit
// has not arrived or is no number of the list's.
std::optional<int> itemIndex(const ReportLine &line, const Fields::Row &row, qsizetype count)
{
    const auto c = line.at(valueAt);
    if (!c)
        return std::nullopt;
    const int index = c->unicode() - (u'0' + row.base);
    if (index < 0 || index >= count)
        return std::nullopt;
    return index;
}

void setSwitch(const ReportLine &line, FieldAccess &fields, Field field)
{
    if (line.is(valueAt, u'0'))
        fields.setCheckState(field, 0);
    else if (line.is(valueAt, u'1'))
        fields.setCheckState(field, 1);
}

void setOffset(const ReportLine &line, FieldAccess &fields, Field field, qsizetype pos)
{
    if (const auto c = line.at(pos))
        fields.setText(field, QString::number(Fields::offsetFromChar(*c)));
}

// A field whose value the protocol states in one of the common forms.
void decodeRow(const ReportLine &line, FieldAccess &fields, const Fields::Row &row)
{
    using Fields::Wire;
    switch (row.wire) {
    case Wire::Switch:
        // Only the model lock of the version line holds a switch against its line: greyed and
        // disabled together. A switch disabled for another reason (the virtual-GPS rule
        // disables SavePower) still shows what the tracker reports, or the next write would
        // send back a stale value.
        if (row.kind != Fields::Kind::LockableSwitch || !isModelLocked(fields, *row.field))
            setSwitch(line, fields, *row.field);
        break;
    case Wire::SwitchOn:
        fields.setCheckState(*row.field, line.is(valueAt, u'0') ? 0 : 1);
        break;
    case Wire::Item:
        if (!row.field) {
            if (const auto mode = itemIndex(line, row, OutputModeCount)) {
                for (int index = 0; index < OutputModeCount; ++index)
                    fields.setOptionSelected(index, index == *mode);
            }
        } else {
            const QStringList items = Fields::items(row);
            if (const auto index = itemIndex(line, row, items.size())) {
                fields.setText(*row.field, items.at(*index));
                reportedRule(fields, *row.field);
            }
        }
        break;
    case Wire::Text:
    case Wire::Line:
        fields.setText(*row.field, line.text(valueAt));
        break;
    case Wire::Width:
        fields.setText(*row.field, line.text(valueAt, row.typedLimit));
        break;
    case Wire::Own:
        break;
    }
}

// Two characters of the version text tell which model it is; each model lacks one of the two
// switches, which is then greyed and kept out of reach of its report line.
void decodeVersion(const ReportLine &line, FieldAccess &fields)
{
    fields.setText(Field::Version, line.text(valueAt));
    if (line.is(4, u'A') && line.is(8, u'T'))
        modelLacks(fields, Field::DigiEnable);
    if (line.is(4, u'A') && line.is(8, u'4'))
        modelLacks(fields, Field::SavePower);
}

// Six characters of callsign, then the SSID's character.
void decodeCallsign(const ReportLine &line, FieldAccess &fields)
{
    const int width = Fields::protocolWidth(Field::Callsign);
    fields.setText(Field::Callsign, line.text(valueAt, width));
    if (const auto c = line.at(valueAt + width))
        fields.setText(Field::Ssid, QString::number(Fields::ssidFromChar(*c)));
}

// The symbol's code comes before its table's character; a character that names no table
// leaves both.
void decodeSymbol(const ReportLine &line, FieldAccess &fields)
{
    for (const QString &table : Fields::items(Field::SymbolTable)) {
        if (line.is(valueAt + 1, table.at(0).unicode())) {
            fields.setText(Field::SymbolTable, table);
            fields.setText(Field::SymbolCode, QString(*line.at(valueAt)));
        }
    }
}

void decodeOffsets(const ReportLine &line, FieldAccess &fields)
{
    setSwitch(line, fields, Field::MapCorrection);
    setOffset(line, fields, Field::LongitudeOffset, valueAt + 1);
    setOffset(line, fields, Field::LatitudeOffset, valueAt + 2);
    undoOffsetStandIn(fields, Field::LongitudeOffset);
    undoOffsetStandIn(fields, Field::LatitudeOffset);
}

void decodeVirtualGps(const ReportLine &line, FieldAccess &fields)
{
    fields.setCheckState(Field::VirtualGps, line.is(valueAt, u'1') ? 1 : 0);
    fields.setText(Field::VirtualGpsPosition,
                   line.text(valueAt + 1, Fields::protocolWidth(Field::VirtualGpsPosition)));
    virtualGpsPositionRule(fields);
}

// The lines whose protocol is their own, by the field that leads them.
struct OwnLine
{
    Field lead;
    void (*decode)(const ReportLine &line, FieldAccess &fields);
};
constexpr OwnLine ownLines[] = {
    {Field::Version, decodeVersion},       {Field::Callsign, decodeCallsign},
    {Field::SymbolCode, decodeSymbol},     {Field::MapCorrection, decodeOffsets},
    {Field::VirtualGps, decodeVirtualGps},
};

} // namespace

int reportFieldCode(const QString &line)
{
    const auto digit = [&line](qsizetype i) {
        const char16_t c = line.at(i).unicode();
        return c >= u'0' && c <= u'9' ? c - u'0' : -1;
    };
    if (line.size() < 2 || digit(0) < 0 || digit(1) < 0)
        return -1;
    return digit(0) * 10 + digit(1);
}

void decodeReport(const QString &text, FieldAccess &fields)
{
    // Code 11 does not exist; "SE" and "OK" replies are the receive path's business.
    const int code = reportFieldCode(text);
    if (code < 0)
        return;
    const ReportLine line(text);
    for (const OwnLine &own : ownLines) {
        if (Fields::row(own.lead).code == code) {
            own.decode(line, fields);
            return;
        }
    }
    for (const Fields::Row &row : Fields::table()) {
        if (row.code == code)
            decodeRow(line, fields, row);
    }
}
