// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/timedwait.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {
constexpr qint64 NsPerMs = 1000 * 1000;
}

// Measures waitMs from outside with an elapsed-time clock: it has to outlast the time asked for
// and keep handling events meanwhile, so that queued calls, timers and even a second waitMs inside
// a handler get their turn. The duration checks are lower bounds, which a slow machine cannot
// fail.
class TestTimedWait : public QObject
{
    Q_OBJECT

private slots:
    void lastsMoreThanItsTime_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<qint64>("minimumNs");
        QTest::newRow("0 ms: at least one tick") << 0 << NsPerMs;
        // The extra nanosecond makes the bound strict: a wait of exactly 1000000 ns fails and
        // 1000001 ns passes.
        QTest::newRow("1 ms") << 1 << NsPerMs + 1;
        QTest::newRow("10 ms") << 10 << 10 * NsPerMs + 1;
        QTest::newRow("200 ms") << 200 << 200 * NsPerMs + 1;
    }
    void lastsMoreThanItsTime()
    {
        QFETCH(int, ms);
        QFETCH(qint64, minimumNs);
        QElapsedTimer clock;
        clock.start();
        waitMs(ms);
        QVERIFY2(clock.nsecsElapsed() >= minimumNs,
                 qPrintable(QString::number(clock.nsecsElapsed())));
    }

    void negativeHandlesPendingEventsAndReturns()
    {
        bool ran = false;
        // A queued call cannot run inside invokeMethod itself, so a true flag afterwards proves
        // that waitMs(-5) handled the pending events.
        QMetaObject::invokeMethod(
            this, [&ran] { ran = true; }, Qt::QueuedConnection);
        waitMs(-5);
        QVERIFY(ran);
    }

    void eventsAreHandledDuringTheWait()
    {
        bool posted = false;
        bool timed = false;
        QMetaObject::invokeMethod(
            this, [&posted] { posted = true; }, Qt::QueuedConnection);
        QTimer::singleShot(20, this, [&timed] { timed = true; });
        waitMs(100);
        QVERIFY(posted);
        QVERIFY(timed);
    }

    void nestedWaits_data()
    {
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("innerAt");
        QTest::addColumn<int>("inner");
        QTest::newRow("inner ends first") << 100 << 10 << 30;
        // The inner wait starts at 10 ms and lasts 60, so the outer one, due at 20 ms, cannot
        // return before about 70.
        QTest::newRow("inner outlasts the outer") << 20 << 10 << 60;
    }
    void nestedWaits()
    {
        QFETCH(int, outer);
        QFETCH(int, innerAt);
        QFETCH(int, inner);
        QElapsedTimer clock;
        clock.start();
        qint64 innerReturnedNs = -1;
        // A coarse timer may fire slightly early, which would undercut the bound of innerAt +
        // inner; a precise one does not.
        QTimer::singleShot(innerAt, Qt::PreciseTimer, this, [&] {
            waitMs(inner);
            innerReturnedNs = clock.nsecsElapsed();
        });
        waitMs(outer);
        const qint64 outerReturnedNs = clock.nsecsElapsed();
        // The handler ran to its end inside the outer wait, which returned only after it.
        QVERIFY(innerReturnedNs > (innerAt + inner) * NsPerMs);
        QVERIFY(outerReturnedNs >= innerReturnedNs);
        QVERIFY(outerReturnedNs > outer * NsPerMs);
    }
};

QTEST_GUILESS_MAIN(TestTimedWait)
#include "tst_timedwait.moc"
