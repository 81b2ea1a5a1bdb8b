// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"
#include "config/fields.h"

#include <optional>
#include <QList>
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

// The rows of the field table that go out together, in one command or (the virtual GPS) in
// sends that follow each other.
struct WriteGroup
{
    const Fields::Row *lead;         // its value goes first; its caption names the group
    QList<const Fields::Row *> rows; // every row of the group, in the table's order
    Fields::Check checkBefore;       // runs again just before the group (writechecks.h)
    int pauseMs;                     // taken after the group, whether it sent anything or not
    QString label;                   // the field the messages name for this group

    // Reads the group's fields now and sends zero or more commands (the virtual-GPS group
    // pauses between its sends through the sink). False as soon as a send or pause fails.
    bool run(FieldAccess &fields, WriteSink &sink) const;
};

// The groups in sending order, as the field table numbers them.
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
    Fields::Check check = Fields::Check::None;
    // How many groups went out whole before it ended.
    int groupsSent() const { return end == End::Complete ? int(writeGroups().size()) : group; }
    QString label() const;
};

// The write itself: every group in order, each check again just before the group it guards,
// each group's fields read when it is reached, each pause taken after its group.
WriteOutcome runWrite(FieldAccess &fields, WriteSink &sink);

// The character of the SSID the box's text stands for; nothing when it is no number or one that
// APRS does not number a station with.
std::optional<QChar> ssidCharacter(const QString &ssid);
