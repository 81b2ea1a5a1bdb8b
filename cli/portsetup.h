// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/exitstatus.h"

class CommandLine;
class InterruptWatch;
class PortChoice;

// A command that talks to a tracker, given the port the command line names and the watch for
// Ctrl+C.
using TrackerCommand = Status (*)(const CommandLine &line, PortChoice &choice,
                                  InterruptWatch &watch);

// Runs the command once its port is set up among the ports of the user's settings file, and
// Ctrl+C is watched. A --port that names no port is a usage error.
Status runWithPort(const CommandLine &line, TrackerCommand command);
