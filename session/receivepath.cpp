// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/receivepath.h"

#include "config/fields.h"
#include "config/reportdecoding.h"
#include "link/lineassembly.h"

namespace {

// The decoding runs on the line as it grows, and nothing can look at the fields between two
// bytes of one event. Every step of the decoding reads a fixed character of the line or sets a
// field from a stretch of it, so decoding a longer prefix redoes all that a shorter one did, with
// one exception: a two-character prefix (the third character is never examined and every value
// starts at the fourth) can flip a check box before the line says its state, and the virtual-GPS
// box's rule must run as often as the box changes. So within an event a line is decoded for its
// check boxes at its second character, and in full where it stands at the event's end, before
// its line end, or where it reaches its bound. Decoding the same line again after its CR, or the
// empty line after its LF, changes nothing. The window's text boxes lay out their text on every
// change, so this spares a report a layout per byte.
constexpr int CodeLength = 2;

// The fields as a two-character prefix may change them for good: check states only. The texts
// and enabled states it would set are set again from the longer line.
class CheckStatesOnly : public FieldAccess
{
public:
    explicit CheckStatesOnly(FieldAccess &fields) : m_fields(fields) {}
    QString text(Field field) const override { return m_fields.text(field); }
    void setText(Field, const QString &) override {}
    int checkState(Field field) const override { return m_fields.checkState(field); }
    void setCheckState(Field field, int state) override { m_fields.setCheckState(field, state); }
    bool isOptionSelected(int index) const override { return m_fields.isOptionSelected(index); }
    void setOptionSelected(int, bool) override {}
    bool isEnabled(Field field) const override { return m_fields.isEnabled(field); }
    void setEnabled(Field, bool) override {}

private:
    FieldAccess &m_fields;
};

// A complete line whose first two characters are one of the report's field codes.
bool isReportLine(const QString &line)
{
    return Fields::isReportCode(reportFieldCode(line));
}

} // namespace

void ReceivePath::OnSerialEvent(const QByteArray &bytes, FieldAccess &fields)
{
    const qsizetype last = bytes.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const char byte = bytes.at(i);
        if (byte == '\n' && isReportLine(LineBuffer))
            ++m_reportLines;
        const qsizetype before = LineBuffer.size();
        LineAssembly::appendByte(LineBuffer, byte);
        const bool grew = LineBuffer.size() > before;
        const bool lineStandsHere = i == last || bytes.at(i + 1) == '\r' ||
                                    bytes.at(i + 1) == '\n' ||
                                    LineBuffer.size() == LineAssembly::MaxLineLength;
        if (grew && lineStandsHere) {
            decodeReport(LineBuffer, fields);
        } else if (grew && LineBuffer.size() == CodeLength) {
            CheckStatesOnly checkStates(fields);
            decodeReport(LineBuffer, checkStates);
        }
        switch (LineAssembly::takeReply(LineBuffer)) {
        case LineAssembly::Reply::SetupMode:
            ConnectedFlag = 1;
            break;
        case LineAssembly::Reply::Ack:
            AckFlag = 1;
            break;
        case LineAssembly::Reply::None:
            break;
        }
    }
}
