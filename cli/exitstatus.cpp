// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/exitstatus.h"

// Folds the session's errors into the fewer exit statuses a script can tell apart. The switch has
// no default, so a compiler can warn when a new error is not given a status.
Status statusFor(Session::Error error)
{
    switch (error) {
    case Session::Error::None:
        return Success;
    case Session::Error::Port:
    case Session::Error::LineDropped:
    case Session::Error::SendFailed:
        return PortProblem;
    case Session::Error::NoAnswer:
    case Session::Error::NoReport:
        return NoAnswer;
    case Session::Error::Check:
    case Session::Error::Unsendable:
        return FileProblem;
    case Session::Error::NotAcknowledged:
        return NotAcknowledged;
    case Session::Error::Stopped:
        return Interrupted;
    // Busy has no status of its own and ends as Unexpected, like a value outside the enumeration.
    case Session::Error::Busy:
        break;
    }
    return Unexpected;
}
