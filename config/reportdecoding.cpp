// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/reportdecoding.h"

#include "config/fieldrules.h"
#include "config/fields.h"
#include "config/writegroups.h"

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

// A selector digit picks the item numbered from its list's first digit; other characters
// leave the field alone.
void selectItem(const ReportLine &line, FieldAccess &fields, Field field, const QStringList &items,
                char16_t firstDigit)
{
    const auto c = line.at(4);
    if (!c)
        return;
    const int index = c->unicode() - firstDigit;
    if (index >= 0 && index < items.size())
        fields.setText(field, items.at(index));
}

void setSwitch(const ReportLine &line, FieldAccess &fields, Field field)
{
    if (line.is(4, u'0'))
        fields.setCheckState(field, 0);
    else if (line.is(4, u'1'))
        fields.setCheckState(field, 1);
}

void setOffset(const ReportLine &line, FieldAccess &fields, Field field, qsizetype pos)
{
    if (const auto c = line.at(pos))
        fields.setText(field, QString::number(Fields::offsetFromChar(*c)));
}

// The tracker stands -47 in for -16; a box already holding -47 (typed, or from an older
// report) is put right as well.
void undoOffsetStandIn(FieldAccess &fields, Field field)
{
    if (readNumber(fields.text(field)) == -47.0)
        fields.setText(field, u"-16"_s);
}

// Two characters of the version text tell which model it is; each model lacks one of the two
// switches, which is then greyed and kept out of reach of its report line.
void decodeVersion(const ReportLine &line, FieldAccess &fields)
{
    fields.setText(Field::Version, line.text(4));
    if (line.is(4, u'A') && line.is(8, u'T')) {
        fields.setCheckState(Field::DigiEnable, 2);
        fields.setEnabled(Field::DigiEnable, false);
        fields.setEnabled(Field::SavePower, true);
    }
    if (line.is(4, u'A') && line.is(8, u'4')) {
        fields.setCheckState(Field::SavePower, 2);
        fields.setEnabled(Field::SavePower, false);
        fields.setEnabled(Field::DigiEnable, true);
    }
}

void decodeOutputMode(const ReportLine &line, FieldAccess &fields)
{
    for (int mode = 0; mode < 3; ++mode) {
        if (!line.is(4, char16_t(u'1' + mode)))
            continue;
        for (int index = 0; index < 3; ++index)
            fields.setOptionSelected(index, index == mode);
    }
}

void decodeSymbol(const ReportLine &line, FieldAccess &fields)
{
    for (const QString &table : Fields::symbolTableItems()) {
        if (line.is(5, table.at(0).unicode())) {
            fields.setText(Field::SymbolTable, table);
            fields.setText(Field::SymbolCode, QString(*line.at(4)));
        }
    }
}

void decodeTransMode(const ReportLine &line, FieldAccess &fields)
{
    const auto c = line.at(4);
    if (!c || c->unicode() < u'1' || c->unicode() > u'5')
        return;
    const int index = c->unicode() - u'1';
    fields.setText(Field::TransMode, Fields::transModeItems().at(index));
    transModeRule(fields);
}

// Only the model lock of the version line holds a switch against its line: greyed and disabled
// together. A switch disabled for another reason (the virtual-GPS rule disables SavePower) still
// shows what the tracker reports, or the next write would send back a stale value.
void decodeLockableSwitch(const ReportLine &line, FieldAccess &fields, Field field)
{
    if (!isModelLocked(fields, field))
        setSwitch(line, fields, field);
}

void decodeOffsets(const ReportLine &line, FieldAccess &fields)
{
    setSwitch(line, fields, Field::MapCorrection);
    setOffset(line, fields, Field::LongitudeOffset, 5);
    setOffset(line, fields, Field::LatitudeOffset, 6);
    undoOffsetStandIn(fields, Field::LongitudeOffset);
    undoOffsetStandIn(fields, Field::LatitudeOffset);
}

void decodeVirtualGps(const ReportLine &line, FieldAccess &fields)
{
    fields.setCheckState(Field::VirtualGps, line.is(4, u'1') ? 1 : 0);
    fields.setText(Field::VirtualGpsPosition,
                   line.text(5, Fields::protocolWidth(Field::VirtualGpsPosition)));
    if (fields.checkState(Field::VirtualGps) == 0)
        fields.setEnabled(Field::VirtualGpsPosition, false);
}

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
    const ReportLine line(text);
    switch (reportFieldCode(text)) {
    case 0:
        decodeVersion(line, fields);
        break;
    case 1:
        fields.setText(Field::Callsign, line.text(4, Fields::protocolWidth(Field::Callsign)));
        if (const auto c = line.at(10))
            fields.setText(Field::Ssid, QString::number(Fields::ssidFromChar(*c)));
        break;
    case 2:
        selectItem(line, fields, Field::PttDelay, Fields::pttDelayItems(), u'1');
        break;
    case 3:
        decodeOutputMode(line, fields);
        break;
    case 4:
        setSwitch(line, fields, Field::MicE);
        break;
    case 5:
        selectItem(line, fields, Field::DigiPath, Fields::digiPathItems(), u'0');
        break;
    case 6:
        decodeSymbol(line, fields);
        break;
    case 7:
        decodeTransMode(line, fields);
        break;
    case 8:
        fields.setText(Field::DelayTime, line.text(4));
        break;
    case 9:
        fields.setText(Field::StatusText, line.text(4));
        break;
    case 10:
        fields.setText(Field::CommentText, line.text(4));
        break;
    case 12:
        decodeLockableSwitch(line, fields, Field::DigiEnable);
        break;
    case 13:
        decodeLockableSwitch(line, fields, Field::SavePower);
        break;
    case 14:
        decodeOffsets(line, fields);
        break;
    case 15:
        decodeVirtualGps(line, fields);
        break;
    case 16:
        fields.setText(Field::Frequency, line.text(4, Fields::protocolWidth(Field::Frequency)));
        break;
    case 17:
        fields.setCheckState(Field::BeepEnable, line.is(4, u'0') ? 0 : 1);
        break;
    default:
        // Code 11 does not exist; "SE" and "OK" replies are the receive path's business.
        break;
    }
}
