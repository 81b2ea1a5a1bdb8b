// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli write --connect and --repeat: each tracker called as a read calls it, written, and
// let go.
#include "cli/cmd_write.h"

#include "cli/clisession.h"
#include "cli/commandline.h"
#include "cli/interrupt.h"
#include "cli/language.h"
#include "cli/portchoice.h"
#include "cli/profileoutput.h"
#include "config/fields.h"
#include "config/fieldvalues.h"
#include "config/profile.h"
#include "config/writegroups.h"
#include "link/serialtrace.h"
#include "link/timedwait.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

// How often a run that waits for its next tracker says that it still waits: every minute.
// NORVO_WAITING_NOTE_MS shortens it, for the tests.
qint64 waitingNoteMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("NORVO_WAITING_NOTE_MS", &ok);
    return ok && ms > 0 ? ms : 60'000;
}

QString duration(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    if (seconds < 60)
        return u"%1 s"_s.arg(seconds);
    return u"%1 min %2 s"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

// What became of one tracker.
struct Round
{
    Status status = NoAnswer;
    bool answered = false;
    // It held every setting of the file when called (the same tracker again): not written.
    bool alreadyHeld = false;
    QString version;
    WriteReport write;
};

// What became of one tracker, as its line of a --repeat says it.
QString resultText(const Round &round, bool verified)
{
    if (round.alreadyHeld)
        return u"already holds these settings"_s;
    // A write that ended part-way left the tracker with what went out before.
    const QString sent =
        u" after %1 of %2 setting groups"_s.arg(round.write.groupsSent).arg(writeGroups().size());
    switch (round.status) {
    case Success:
        return verified ? u"written and verified"_s : u"written"_s;
    case FileProblem:
        return u"stopped by a field it cannot take"_s + sent;
    case PortProblem:
        return u"port failed"_s + sent;
    case NoAnswer:
        return u"no answer"_s;
    case NotAcknowledged:
        return u"not acknowledged"_s;
    case Differs:
        return u"written, %1 settings differ"_s.arg(round.write.differing);
    case Interrupted:
        return u"stopped"_s + sent;
    default:
        return u"failed"_s + sent;
    }
}

// One tracker: called as a read calls it (into scratch fields, for its version), written, with
// verify read back, then told to leave its set-up mode. waiting: it is called without end and
// without a word until it answers, or Enter or Ctrl+C comes; that it still waits is said at most
// every minute. number: the tracker's number in a --repeat, shown in its difference lines.
Round connectedRound(PortChoice &choice, const Profile &profile, const QString &path,
                     const WriteModes &modes, InterruptWatch &watch, EnterWatch &enter,
                     bool waiting, int number)
{
    Round round;
    FieldValues tracker;
    Session::Error called = Session::Error::NoAnswer;
    QElapsedTimer sinceStart, sinceNote;
    sinceStart.start();
    sinceNote.start();
    const qint64 noteMs = waitingNoteMs();
    for (;;) {
        const int presses = enter.presses();
        called = readInto(tracker, choice, watch, !waiting, waiting, &enter);
        if (watch.wasInterrupted()) {
            round.status = Interrupted;
            return round;
        }
        if (called == Session::Error::None || !modes.repeat)
            break;
        // Enter: the next calls are told, twenty of them; after those, or any other failure
        // (no tracker yet, the cable being changed), the waiting goes on.
        waiting = enter.presses() == presses;
        if (called == Session::Error::Port || called == Session::Error::LineDropped)
            waitMs(1000, [&] { return watch.wasInterrupted() || enter.presses() != presses; });
        if (watch.wasInterrupted()) {
            round.status = Interrupted;
            return round;
        }
        if (sinceNote.elapsed() >= noteMs) {
            sinceNote.restart();
            tell(Language::say(u"still waiting for tracker %1 (%2); Ctrl+C ends"_s,
                               u"仍在等待第%1台设备（%2）；Ctrl+C 结束"_s)
                     .arg(number)
                     .arg(duration(sinceStart.elapsed())));
        }
    }
    if (called != Session::Error::None) {
        round.status = statusFor(called);
        return round;
    }
    round.answered = true;
    round.version = tracker.text(Field::Version);
    tell(Language::say(u"tracker version: %1"_s, u"设备版本：%1"_s).arg(round.version));

    // The same tracker again, or one that holds the file already, is not written twice.
    Profile held;
    held.readFields(tracker);
    round.alreadyHeld = modes.repeat && differences(profile, held).isEmpty();
    if (round.alreadyHeld) {
        tell(Language::say(u"tracker %1 already holds every setting of %2; not written again"_s,
                           u"第%1台设备已保存 %2 的全部设置；不再写入"_s)
                 .arg(number)
                 .arg(path));
        round.status = Success;
    } else {
        // What the write changes, said before anything is sent.
        FieldValues toSend;
        profile.applyTo(toSend);
        Profile sent;
        sent.readFields(toSend);
        tellChanges(held, sent);
        round.status =
            writeAndVerify(choice, profile, path, modes.verify, watch,
                           modes.repeat ? u"%1\t"_s.arg(number) : QString(), &round.write);
        if (round.status == Interrupted || watch.wasInterrupted()) {
            round.status = Interrupted;
            return round;
        }
    }
    // Whatever the write did, the tracker is in its set-up mode and is let go.
    FieldValues none;
    CliSession exit(choice, none);
    exit->exit();
    if (round.status == Success && exit->error() != Session::Error::None)
        round.status = statusFor(exit->error());
    return round;
}

// The end of a --repeat: how many trackers, and what became of them.
QString summary(int done, int written, int differ, int held, bool verified)
{
    QString text;
    if (written == done) {
        text = Language::say(u"%1 tracker(s): all written"_s, u"%1台设备：全部写入"_s).arg(done);
    } else {
        QStringList parts;
        if (written > 0)
            parts << (verified ? u"%1 written and verified"_s : u"%1 written"_s).arg(written);
        if (differ > 0)
            parts << u"%1 differ after writing"_s.arg(differ);
        if (done - written - differ > 0)
            parts << u"%1 failed"_s.arg(done - written - differ);
        text = Language::say(u"%1 tracker(s): %2"_s, u"%1台设备：%2"_s)
                   .arg(done)
                   .arg(parts.join(u", "_s));
    }
    if (held > 0)
        text += Language::say(u"; %1 already held these settings"_s, u"；%1台已保存这些设置"_s)
                    .arg(held);
    return text;
}

} // namespace

Status writeConnected(PortChoice &choice, const Profile &profile, const QString &path,
                      const WriteModes &modes, InterruptWatch &watch)
{
    // Enter calls the next tracker at once; a single tracker leaves standard input alone.
    EnterWatch enter(modes.repeat);
    Status overall = Success;
    int done = 0, written = 0, differ = 0, held = 0;
    for (int number = 1;; ++number) {
        if (modes.repeat && choice.trace())
            choice.trace()->note(u"tracker %1"_s.arg(number));
        const Round round =
            connectedRound(choice, profile, path, modes, watch, enter, number > 1, number);
        // No tracker answered: one --connect gets no answer, or Ctrl+C ends the waiting for the
        // next one, which is how a run of them ends.
        if (!round.answered) {
            if (done + held == 0)
                overall = round.status;
            break;
        }
        if (round.alreadyHeld) {
            ++held;
        } else {
            ++done;
            written += round.status == Success ? 1 : 0;
            differ += round.status == Differs ? 1 : 0;
            if (overall == Success)
                overall = round.status;
        }
        if (!modes.repeat)
            break;
        const QString result = resultText(round, modes.verify);
        printData(u"%1\t%2\t%3\n"_s.arg(number).arg(round.version, result).toUtf8());
        if (round.status == Interrupted)
            break;
        tell(Language::say(
                 u"tracker %1: %2; connect the next one and restart it (Enter calls it "
                 u"at once), Ctrl+C ends"_s,
                 u"第%1台设备：%2；请接上下一台并重新启动（按回车立即呼叫），Ctrl+C 结束"_s)
                 .arg(number)
                 .arg(result));
    }
    if (modes.repeat)
        tell(summary(done, written, differ, held, modes.verify));
    return overall;
}
