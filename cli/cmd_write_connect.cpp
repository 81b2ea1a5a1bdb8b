// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli write --connect and --repeat: each tracker called as a read calls it, written, and
// let go.
#include "cli/cmd_write.h"

#include "cli/clisession.h"
#include "cli/commandline.h"
#include "cli/interrupt.h"
#include "cli/language.h"
#include "cli/profileoutput.h"
#include "config/fields.h"
#include "config/fieldvalues.h"
#include "link/timedwait.h"

using namespace Qt::StringLiterals;

namespace {

// What became of one tracker, as its line of a --repeat says it.
QString resultText(Status status, bool verified)
{
    switch (status) {
    case Success:
        return verified ? u"written and verified"_s : u"written"_s;
    case FileProblem:
        return u"stopped by a field it cannot take"_s;
    case PortProblem:
        return u"port failed"_s;
    case NoAnswer:
        return u"no answer"_s;
    case NotAcknowledged:
        return u"not acknowledged"_s;
    case Differs:
        return u"written, but settings differ"_s;
    case Interrupted:
        return u"stopped"_s;
    default:
        return u"failed"_s;
    }
}

// One tracker: called as a read calls it (into scratch fields, for its version), written, with
// verify read back, then told to leave its set-up mode. waiting: it is called without end and
// without a word until it answers, or Enter or Ctrl+C comes.
Status connectedRound(PortChoice &choice, const Profile &profile, const QString &path,
                      const WriteModes &modes, InterruptWatch &watch, EnterWatch &enter,
                      bool waiting, QString *version, bool *answered)
{
    FieldValues tracker;
    Session::Error called = Session::Error::NoAnswer;
    for (;;) {
        const int presses = enter.presses();
        called = readInto(tracker, choice, watch, !waiting, waiting, &enter);
        if (watch.wasInterrupted())
            return Interrupted;
        if (called == Session::Error::None || !modes.repeat)
            break;
        // Enter: the next calls are told, twenty of them; after those, or any other failure
        // (no tracker yet, the cable being changed), the waiting goes on.
        waiting = enter.presses() == presses;
        if (called == Session::Error::Port || called == Session::Error::LineDropped)
            waitMs(1000, [&] { return watch.wasInterrupted() || enter.presses() != presses; });
        if (watch.wasInterrupted())
            return Interrupted;
    }
    if (called != Session::Error::None)
        return statusFor(called);
    *answered = true;
    *version = tracker.text(Field::Version);
    tell(Language::say(u"tracker version: %1"_s, u"设备版本：%1"_s).arg(*version));
    // What the write changes, said before anything is sent.
    Profile held;
    held.readFields(tracker);
    FieldValues toSend;
    profile.applyTo(toSend);
    Profile sent;
    sent.readFields(toSend);
    tellChanges(held, sent);

    const Status written = writeAndVerify(choice, profile, path, modes.verify, watch);
    if (written == Interrupted || watch.wasInterrupted())
        return Interrupted;
    // Whatever the write did, the tracker is in its set-up mode and is let go.
    FieldValues none;
    CliSession exit(choice, none);
    exit->exit();
    if (written == Success && exit->error() != Session::Error::None)
        return statusFor(exit->error());
    return written;
}

} // namespace

Status writeConnected(PortChoice &choice, const Profile &profile, const QString &path,
                      const WriteModes &modes, InterruptWatch &watch)
{
    EnterWatch enter;
    Status overall = Success;
    int done = 0;
    for (int number = 1;; ++number) {
        QString version;
        bool answered = false;
        const Status status = connectedRound(choice, profile, path, modes, watch, enter, number > 1,
                                             &version, &answered);
        // No tracker answered: one --connect gets no answer, or Ctrl+C ends the waiting for the
        // next one, which is how a run of them ends.
        if (!answered) {
            if (done == 0)
                overall = status;
            break;
        }
        ++done;
        if (overall == Success)
            overall = status;
        if (modes.repeat)
            printData(u"%1\t%2\t%3\n"_s.arg(number)
                          .arg(version, resultText(status, modes.verify))
                          .toUtf8());
        if (!modes.repeat || status == Interrupted)
            break;
        tell(Language::say(
                 u"tracker %1 done; connect the next one and restart it (Enter calls it "
                 u"at once), Ctrl+C ends"_s,
                 u"第%1台设备完成；请接上下一台并重新启动（按回车立即呼叫），Ctrl+C 结束"_s)
                 .arg(number));
    }
    if (modes.repeat)
        tell(Language::say(u"%1 tracker(s): %2"_s, u"%1台设备：%2"_s)
                 .arg(done)
                 .arg(overall == Success ? Language::say(u"all written"_s, u"全部写入"_s)
                                         : Language::say(u"not all written"_s, u"未全部写入"_s)));
    return overall;
}
