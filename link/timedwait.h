// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Lets time pass while the program's events (clicks, repaints, the serial data event) are handled.
// Returns once strictly more than ms milliseconds have passed. It sleeps in the event loop until
// an event or the deadline instead of spinning, and may be called from a handler that runs
// inside another wait.
void waitMs(int ms);
// The same, but returns early, as soon as an event handled during the wait has made done() true.
void waitMs(int ms, const std::function<bool()> &done);
