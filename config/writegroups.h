#pragma once

#include "config/fieldaccess.h"

#include <optional>
#include <QString>
#include <span>

// What the write needs from whoever drives the serial port: a send, and a pause that keeps the
// window's events (and so the tracker's acknowledgement) flowing.
class WriteSink
{
public:
    virtual ~WriteSink() = default;
    virtual void send(const QString &text) = 0;
    virtual void pause(int ms) = 0;
};

// Checks of a field's form. Each runs again just before the group it guards, so a field edited
// during an earlier pause is still caught.
enum class WriteCheck
{
    None,
    DelayTime,
    Offsets,
    Frequency
};

struct WriteGroup
{
    WriteCheck checkBefore;
    int pauseMs; // taken after the group, whether it sent anything or not
    // Reads the group's fields now and sends zero or more commands (the virtual-GPS group
    // pauses between its sends through the sink).
    void (*run)(FieldAccess &fields, WriteSink &sink);
};

// The sixteen groups in sending order.
std::span<const WriteGroup> writeGroups();

bool checkPasses(WriteCheck check, const FieldAccess &fields);
// The two-line status message shown when a check fails.
QString checkFailureMessage(WriteCheck check);

// Everything that would stop the write part-way, checked before the first group: the three
// checks, numbers that cannot be encoded, and texts that have no one-byte Latin-1 form.
// Returns the message to show, or an empty string when the write may start.
QString preflightFailureMessage(const FieldAccess &fields);

// Numbers in fields are read the same way on every machine, whatever its locale: an optional
// sign, then decimal digits with at most one "." among them; no blanks, exponent or separators.
std::optional<double> readNumber(const QString &text);
