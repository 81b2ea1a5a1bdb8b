// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/exitstatus.h"

#include <QString>

class InterruptWatch;
class PortChoice;
class Profile;
struct WriteModes;

// The write of a checked profile, and with verify the read back (cmd_write.cpp).
Status writeAndVerify(PortChoice &choice, const Profile &profile, const QString &path, bool verify,
                      InterruptWatch &watch);

// --connect: one tracker called, written and let go. --repeat: tracker after tracker, a line on
// stdout for each (its number, its version, what became of it), until Ctrl+C; the status is
// success only when every tracker was written (and verified, with --verify).
// (cmd_write_connect.cpp)
Status writeConnected(PortChoice &choice, const Profile &profile, const QString &path,
                      const WriteModes &modes, InterruptWatch &watch);
