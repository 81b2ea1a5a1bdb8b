// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

#include <optional>
#include <QString>
#include <span>

// What the write needs from whoever drives the serial port: a send, and a pause that keeps the
// program's events (and so the tracker's acknowledgement) flowing.
class WriteSink
{
public:
    virtual ~WriteSink() = default;
    // False when the text did not go out whole.
    virtual bool send(const QString &text) = 0;
    // False when the write must end here: the line dropped, or the program is ending.
    virtual bool pause(int ms) = 0;
};

// Checks of a field's form. Each runs again just before the group it guards, so a field edited
// during an earlier pause is still caught. A list sends the number of its item, so its text must
// be one of the items, and an output mode must be selected: otherwise its group would send
// nothing.
enum class WriteCheck
{
    None,
    DelayTime,
    Offsets,
    Frequency,
    DigiPathItem,
    PttDelayItem,
    SymbolTableItem,
    OutputModeChosen,
    TransModeItem,
};

struct WriteGroup
{
    WriteCheck checkBefore;
    int pauseMs; // taken after the group, whether it sent anything or not
    // The field the messages name for this group, as the window captions it.
    const char16_t *label;
    // Reads the group's fields now and sends zero or more commands (the virtual-GPS group
    // pauses between its sends through the sink). False as soon as a send or pause fails.
    bool (*run)(FieldAccess &fields, WriteSink &sink);
    // Whether the texts the group would send now all have a one-byte form; a free text may have
    // been edited during an earlier pause.
    bool (*sendable)(const FieldAccess &fields);
};

// The sixteen groups in sending order.
std::span<const WriteGroup> writeGroups();

// How a write ended, and where.
struct WriteOutcome
{
    enum class End
    {
        Complete,    // every group sent and paused
        CheckFailed, // a field failed its check before its group: nothing of that group went out
        Unsendable,  // a field no longer has a one-byte form: nothing of that group went out
        SendFailed,  // a command of the group did not go out whole
        Stopped,     // a pause ended the write (the line dropped, the program is ending)
    };
    End end = End::Complete;
    int group = -1; // index of the group it ended in, -1 when complete
    WriteCheck check = WriteCheck::None;
    // How many groups went out whole before it ended.
    int groupsSent() const { return end == End::Complete ? int(writeGroups().size()) : group; }
    QString label() const;
};

// The write itself: every group in order, each check again just before the group it guards,
// each group's fields read when it is reached, each pause taken after its group.
WriteOutcome runWrite(FieldAccess &fields, WriteSink &sink);

bool checkPasses(WriteCheck check, const FieldAccess &fields);
// The two-line status message shown when a check fails. A list's items are named unless
// listItems is false: a check that fails part-way through a write says what was written as well,
// and the items would no longer fit the display (the list beside the message shows them).
QString checkFailureMessage(WriteCheck check, bool listItems = true);

// Everything that would stop the write part-way or leave a group unsent, checked before the
// first group: every check, numbers that cannot be encoded, and texts that have no one-byte
// Latin-1 form.
struct PreflightFailure
{
    // The first field, in sending order, that fails; none for the output mode's option group.
    std::optional<Field> field;
    QString reason;  // what is wrong with it, in English, without naming it: for a profile's key
    QString message; // the two-line status message, naming the field by its caption
};
std::optional<PreflightFailure> preflightFailure(const FieldAccess &fields);
// The failure's message, or an empty string when the write may start.
QString preflightFailureMessage(const FieldAccess &fields);

// Numbers in fields are read the same way on every machine, whatever its locale: an optional
// sign, then decimal digits with at most one "." among them; no blanks, exponent or separators.
std::optional<double> readNumber(const QString &text);
