// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli write: a profile checked whole, then written to the tracker; with --verify read back
// and compared, with --dry-run only shown.
#include "cli/cmd_write.h"

#include "cli/clisession.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/dryrun.h"
#include "cli/interrupt.h"
#include "cli/language.h"
#include "cli/profileoutput.h"
#include "config/aprsposition.h"
#include "config/fields.h"
#include "config/fieldvalues.h"
#include "config/numbers.h"
#include "config/profile.h"
#include "config/writechecks.h"
#include "config/writegroups.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A callsign comes back filled with blanks to six characters.
QString rightTrimmed(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// Whether the tracker holds what the file says, in the form the tracker reports it: a callsign
// filled with blanks, numbers as numbers ("09" went out as 9).
bool sameSetting(const QString &key, const QString &file, const QString &tracker)
{
    if (key == u"Callsign")
        return rightTrimmed(file) == rightTrimmed(tracker);
    if (key == u"Ssid" || key == u"LongitudeOffset" || key == u"LatitudeOffset") {
        const auto a = readNumber(file);
        const auto b = readNumber(tracker);
        if (a && b)
            return *a == *b;
    }
    return file == tracker;
}

} // namespace

QStringList differences(const Profile &written, const Profile &readBack)
{
    QStringList lines;
    const bool positionSent = written.value(u"VirtualGps"_s) == u"1"_s;
    for (const Profile::Key &key : Profile::keys()) {
        const QString file = written.value(key.name).value_or(QString());
        const QString tracker = readBack.value(key.name).value_or(QString());
        // A locked switch is not sent, and the position only goes out with the virtual GPS on.
        if (file == u"locked" || tracker == u"locked")
            continue;
        if (key.name == u"VirtualGpsPosition" && !positionSent)
            continue;
        if (sameSetting(key.name, file, tracker))
            continue;
        lines.append(u"%1: file \"%2\", tracker \"%3\""_s.arg(key.name, file, tracker));
    }
    return lines;
}

namespace {

// What a write would send, and the pause after each send, on stdout; no port is opened.
Status dryRun(FieldValues &fields, const QString &path)
{
    DryRunSink sink;
    const WriteOutcome outcome = runWrite(fields, sink);
    printData(sink.listing());
    int pausesMs = sink.leadingPauseMs();
    for (const DryRunSink::Send &send : sink.sends())
        pausesMs += send.pauseAfterMs;
    if (outcome.end != WriteOutcome::End::Complete) {
        tell(Language::say(u"%1: a write would stop before \"%2\" after the sends above"_s,
                           u"%1：写入会在“%2”之前停止，上面的已发送"_s)
                 .arg(path, outcome.label()));
        return FileProblem;
    }
    tell(Language::say(u"dry run: %1 sends with %2 ms of pauses would go out; no port was opened"_s,
                       u"试运行：将发送%1条命令，共暂停%2毫秒；没有打开端口"_s)
             .arg(sink.sends().size())
             .arg(pausesMs));
    return Success;
}

} // namespace

Status commandWrite(const CommandLine &line, PortChoice &choice, InterruptWatch &watch)
{
    const QString path = line.file();
    const WriteModes modes = line.writeModes();

    ProfileError error;
    QList<ProfileError> warnings;
    const auto profile = Profile::load(path, &error, &warnings);
    if (!profile) {
        tell(error.message());
        return FileProblem;
    }
    tellNotes(warnings, path, profile->unknownKeys());
    // A write sends every setting; one the file does not give would go out empty.
    for (const Profile::Key &key : Profile::keys()) {
        if (!profile->value(key.name)) {
            tell(ProfileError{path, 0, key.name, u"missing; a write sends every setting"_s}
                     .message());
            return FileProblem;
        }
    }
    FieldValues fields;
    profile->applyTo(fields);
    // Everything is checked before the port opens, so a file that fails sends nothing. The
    // failure is named as the file names it: its key and line.
    if (const auto failure = preflightFailure(fields)) {
        const auto key =
            std::find_if(Profile::keys().begin(), Profile::keys().end(),
                         [&](const Profile::Key &k) { return k.field == failure->field; });
        const QString name = key == Profile::keys().end() ? QString() : key->name;
        tell(ProfileError{path, profile->line(name), name, failure->reason}.message());
        return FileProblem;
    }
    // The tracker may take forms of the position this check does not know: it goes as it stands.
    if (fields.checkState(Field::VirtualGps) == 1) {
        const auto position = AprsPosition::read(fields.text(Field::VirtualGpsPosition));
        if (!position.reads())
            tell(Language::say(u"%1: the virtual-GPS position does not read as a position (%2); "
                               u"it is sent as it stands"_s.arg(path, position.problem.english),
                               u"%1：虚拟GPS位置无法识别（%2），照原样发送"_s.arg(
                                   path, position.problem.chinese)));
    }
    if (modes.dryRun && !line.against().isEmpty()) {
        ProfileError againstError;
        // A kept read is compared as the tracker reported it.
        const auto held = Profile::load(line.against(), &againstError, nullptr, Profile::Use::Keep);
        if (!held) {
            tell(againstError.message());
            return FileProblem;
        }
        Profile sent;
        sent.readFields(fields);
        tellChanges(*held, sent);
    }
    if (modes.dryRun)
        return dryRun(fields, path);
    if (modes.connect)
        return writeConnected(choice, *profile, path, modes, watch);
    return writeAndVerify(choice, *profile, path, modes.verify, watch);
}

Status writeAndVerify(PortChoice &choice, const Profile &profile, const QString &path, bool verify,
                      InterruptWatch &watch, const QString &linePrefix, WriteReport *report)
{
    WriteReport unused;
    if (!report)
        report = &unused;
    *report = {};
    FieldValues fields;
    profile.applyTo(fields);
    CliSession session(choice, fields);
    stopOnInterrupt(*session, watch);
    if (watch.wasInterrupted())
        return Interrupted;
    const Session::Error result = session->write();
    report->groupsSent = session->groupsSent();
    if (result != Session::Error::None)
        return statusFor(result);
    if (!verify)
        return Success;

    tell(Language::say(u"reading the settings back"_s, u"正在读回设置"_s));
    FieldValues back;
    const Session::Error readError = readInto(back, choice, watch);
    if (watch.wasInterrupted())
        return Interrupted;
    if (readError != Session::Error::None)
        return statusFor(readError);
    Profile readBack;
    readBack.readFields(back);
    if (const QStringList found = differences(profile, readBack); !found.isEmpty()) {
        for (const QString &difference : found)
            printData((linePrefix + difference + u"\n"_s).toUtf8());
        report->differing = int(found.size());
        tell(Language::say(u"%1 setting(s) on the tracker differ from %2"_s,
                           u"设备上有%1项设置与 %2 不同"_s)
                 .arg(found.size())
                 .arg(path));
        return Differs;
    }
    tell(Language::say(u"the tracker holds every setting of %1"_s, u"设备已保存 %1 的全部设置"_s)
             .arg(path));
    return Success;
}
