// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/exitstatus.h"

#include <QString>
#include <QStringList>

class InterruptWatch;
class PortChoice;
class Profile;
struct WriteModes;

// What a write did besides its status.
struct WriteReport
{
    int groupsSent = 0; // setting groups sent before the write ended
    int differing = 0;  // settings the read back found otherwise than the file
};

// The write of a checked profile, and with verify the read back, each difference a line on
// stdout after linePrefix (cmd_write.cpp).
Status writeAndVerify(PortChoice &choice, const Profile &profile, const QString &path, bool verify,
                      InterruptWatch &watch, const QString &linePrefix = {},
                      WriteReport *report = nullptr);

// Every setting the tracker holds otherwise than the file, a line each ("Frequency: file
// "430.1250", tracker "144.6400""): a callsign filled with blanks and numbers written otherwise
// are the same.
QStringList differences(const Profile &written, const Profile &tracker);

// --connect: one tracker called, written and let go. --repeat: tracker after tracker, a line on
// stdout for each (its number, its version, what became of it), until Ctrl+C; the status is
// success only when every tracker was written (and verified, with --verify).
// (cmd_write_connect.cpp)
Status writeConnected(PortChoice &choice, const Profile &profile, const QString &path,
                      const WriteModes &modes, InterruptWatch &watch);
