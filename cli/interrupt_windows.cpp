// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/interrupt.h"

#include <QMetaObject>

#include <atomic>
#include <windows.h>

namespace {

std::atomic<InterruptWatch *> watch = nullptr;
// Set when the watch ends, that is when the program has closed its port.
HANDLE finished = nullptr;

// Windows calls this on a thread of its own; it hands the event to the event loop. When the
// console closes, the program ends as soon as this returns: it waits (at most the 5 s Windows
// allows) for the program to stop at its next pause and close the port.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    InterruptWatch *target = watch.load();
    if (!target)
        return FALSE;
    QMetaObject::invokeMethod(target, "notice", Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(finished, 4000);
    return TRUE;
}

} // namespace

InterruptWatch::InterruptWatch()
{
    finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    watch = this;
    m_watching = finished && ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptWatch::~InterruptWatch()
{
    watch = nullptr;
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    if (finished) {
        ::SetEvent(finished);
        // The handler may still hold it; the process ends soon after.
    }
}

void InterruptWatch::notice()
{
    m_interrupted = true;
    emit interrupted();
}

// A console's input is no socket the event loop can watch; the tracker's answer alone starts the
// next round there.
EnterWatch::EnterWatch(bool) {}

EnterWatch::~EnterWatch() = default;
