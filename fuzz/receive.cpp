// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path as the program feeds it: any bytes, cut into data events of any size, through
// the line assembly, the reply flags and the report decoding into the fields.

#include "config/fields.h"
#include "config/reportdecoding.h"
#include "fakefields.h"
#include "link/lineassembly.h"
#include "session/receivepath.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

// Every field of the table.
const QList<Field> &allFields()
{
    static const QList<Field> all = [] {
        QList<Field> fields;
        for (const Fields::Row &row : Fields::table()) {
            if (row.field)
                fields.append(*row.field);
        }
        return fields;
    }();
    return all;
}

// The longest text the decoding may put into a field: what its report line's stretch holds. The
// delay time goes out in four digits but is reported to the line's end.
qsizetype cut(Field field)
{
    const int width = Fields::protocolWidth(field);
    if (width > 0 && field != Field::DelayTime)
        return width;
    return LineAssembly::MaxLineLength - 3;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkSame(const FakeFields &a, const FakeFields &b)
{
    for (const Field field : allFields()) {
        check(a.text(field) == b.text(field));
        check(a.checkState(field) == b.checkState(field));
        check(a.isEnabled(field) == b.isEnabled(field));
    }
    for (int index = 0; index < OutputModeCount; ++index)
        check(a.isOptionSelected(index) == b.isOptionSelected(index));
}

// The plain form: the line decoded after every byte, which the receive path must match while
// decoding only where a line stands at the end of an event.
struct EveryByte
{
    QString line;
    FakeFields fields;
    bool connected = false;
    bool acknowledged = false;

    void take(char byte)
    {
        LineAssembly::appendByte(line, byte);
        decodeReport(line, fields);
        switch (LineAssembly::takeReply(line)) {
        case LineAssembly::Reply::SetupMode:
            connected = true;
            break;
        case LineAssembly::Reply::Ack:
            acknowledged = true;
            break;
        case LineAssembly::Reply::None:
            break;
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The first byte starts from the window after "Load Default" or freshly created.
    const bool defaults = input.ConsumeBool();

    ReceivePath path;
    FakeFields fields;
    EveryByte reference;
    fields.followVirtualGpsRule();
    reference.fields.followVirtualGpsRule();
    if (defaults) {
        fields.loadDefaults();
        reference.fields.loadDefaults();
    }

    while (input.remaining_bytes() > 0) {
        const size_t length = input.ConsumeIntegralInRange<size_t>(1, 300);
        const std::string event = input.ConsumeBytesAsString(length);
        path.OnSerialEvent(QByteArray(event.data(), qsizetype(event.size())), fields);
        for (const char byte : event)
            reference.take(byte);

        check(path.lineBuffer().size() <= LineAssembly::MaxLineLength);
        check(path.lineBuffer() == reference.line);
        check(path.connected() == reference.connected);
        check(path.acknowledged() == reference.acknowledged);
        for (const Field field : allFields()) {
            check(fields.text(field).size() <= cut(field));
            const int state = fields.checkState(field);
            check(state >= 0 && state <= 2);
        }
        checkSame(fields, reference.fields);
    }
    return 0;
}
