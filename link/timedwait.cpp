// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/timedwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

void waitMs(int ms)
{
    waitMs(ms, [] { return false; });
}

void waitMs(int ms, const std::function<bool()> &done)
{
    if (ms < 0) {
        QCoreApplication::processEvents();
        return;
    }

    using namespace std::chrono;
    // "More than ms" on a millisecond clock means at least one tick even for 0 ms.
    const nanoseconds mustExceed =
        ms == 0 ? nanoseconds(milliseconds(1)) - nanoseconds(1) : nanoseconds(milliseconds(ms));
    QElapsedTimer clock;
    clock.start();

    // A precise timer at the deadline wakes the event loop; a coarse one may fire early or late
    // by several percent of the interval.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const nanoseconds left = mustExceed - nanoseconds(clock.nsecsElapsed());
        if (left < nanoseconds(0))
            return;
        // A wait nested in a handler may have consumed this wait's wake-up: restart it every
        // round, rounded up so it never fires before the deadline.
        wake.start(ceil<milliseconds>(left + nanoseconds(1)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (done())
            return;
    }
}
