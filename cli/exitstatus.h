// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/session.h"

// The exit statuses, one per kind of failure (README, "The command line: norvo-cli").
enum Status
{
    Success = 0,
    Unexpected = 1,      // something this program did not foresee
    DiffersFromFile = 1, // diff: the profiles differ (as diff(1) says it)
    Usage = 2,           // the command line is wrong
    FileProblem = 3, // a profile cannot be read, is not one, fails the checks, or cannot be written
    PortProblem = 4, // the port cannot be opened, or failed while in use
    NoAnswer = 5,    // the tracker never answered, or sent no report
    NotAcknowledged = 6, // a write went out whole but the tracker did not acknowledge it
    Differs = 7,         // --verify read back settings that differ from the file
    Interrupted = 130,   // Ctrl+C (or SIGTERM); the port is closed
};

// How a session that ended with error ends the program.
Status statusFor(Session::Error error);
