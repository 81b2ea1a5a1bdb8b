// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli: the conversation with the tracker from a shell. Messages go to stderr,
// data (a profile, the port list, the differences a verify found) to stdout, and the exit status
// tells what kind of failure ended it.
#include "cli/clisession.h"
#include "cli/dryrun.h"
#include "cli/exitstatus.h"
#include "cli/interrupt.h"
#include "cli/language.h"
#include "cli/portchoice.h"
#include "cli/profileoutput.h"
#include "cli/terminalview.h"
#include "config/aprsposition.h"
#include "config/defaults.h"
#include "config/fields.h"
#include "config/fieldvalues.h"
#include "config/profile.h"
#include "config/writegroups.h"
#include "link/inifile.h"
#include "link/serialtrace.h"
#include "link/timedwait.h"
#include "session/messages.h"
#include "session/portresolver.h"
#include "session/session.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

Status commandRead(PortChoice &choice, const QString &outputPath, InterruptWatch &watch)
{
    FieldValues fields;
    const Session::Error error = readInto(fields, choice, watch, true);
    if (watch.wasInterrupted()) {
        tell(Language::say(u"stopped; the port is closed and nothing was saved"_s,
                           u"已停止；端口已关闭，没有保存任何设置"_s));
        return Interrupted;
    }
    if (error != Session::Error::None)
        return statusFor(error);
    tell(Language::say(u"tracker version: %1"_s, u"设备版本：%1"_s)
             .arg(fields.text(Field::Version)));
    Profile profile;
    profile.readFields(fields);
    return output(profile, outputPath);
}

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

// Every setting the tracker reports otherwise than the file says, one per line on stdout.
int listDifferences(const Profile &written, const Profile &readBack)
{
    int differences = 0;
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
        ++differences;
        printData(u"%1: file \"%2\", tracker \"%3\"\n"_s.arg(key.name, file, tracker).toUtf8());
    }
    return differences;
}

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

struct WriteModes
{
    bool verify = false;
    bool dryRun = false;
    bool connect = false; // call the tracker first and let it go after
    bool repeat = false;  // tracker after tracker
};

Status writeConnected(PortChoice &choice, const Profile &profile, const QString &path,
                      const WriteModes &modes, InterruptWatch &watch);
Status writeAndVerify(PortChoice &choice, const Profile &profile, const QString &path, bool verify,
                      InterruptWatch &watch);

Status commandWrite(PortChoice &choice, const QString &path, const WriteModes &modes,
                    InterruptWatch &watch)
{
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
    if (modes.dryRun)
        return dryRun(fields, path);
    if (modes.connect)
        return writeConnected(choice, *profile, path, modes, watch);
    return writeAndVerify(choice, *profile, path, modes.verify, watch);
}

// The write of a checked profile, and with verify the read back.
Status writeAndVerify(PortChoice &choice, const Profile &profile, const QString &path, bool verify,
                      InterruptWatch &watch)
{
    FieldValues fields;
    profile.applyTo(fields);
    CliSession session(choice, fields);
    stopOnInterrupt(*session, watch);
    if (watch.wasInterrupted())
        return Interrupted;
    const Session::Error result = session->write();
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
    if (const int differences = listDifferences(profile, readBack); differences > 0) {
        tell(Language::say(u"%1 setting(s) on the tracker differ from %2"_s,
                           u"设备上有%1项设置与 %2 不同"_s)
                 .arg(differences)
                 .arg(path));
        return Differs;
    }
    tell(Language::say(u"the tracker holds every setting of %1"_s, u"设备已保存 %1 的全部设置"_s)
             .arg(path));
    return Success;
}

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

// --connect: one tracker called, written and let go. --repeat: tracker after tracker, a line on
// stdout for each (its number, its version, what became of it), until Ctrl+C; the status is
// success only when every tracker was written (and verified, with --verify).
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

Status commandExit(PortChoice &choice)
{
    FieldValues fields;
    CliSession session(choice, fields);
    session->exit();
    // The session's last words were those of opening the port ("Connecting"); how it ended is
    // said here. A port that did not open, or none chosen, has said why.
    if (session->error() == Session::Error::None)
        tell(u"@EXIT sent twice on %1: the tracker leaves its set-up mode"_s.arg(
            session.view().portText()));
    return statusFor(session->error());
}

Status commandPorts(PortChoice &choice)
{
    FieldValues fields;
    CliSession session(choice, fields);
    const QList<Session::Port> ports = session->probePorts().value_or(QList<Session::Port>());
    bool anyOpens = false;
    for (const Session::Port &port : ports) {
        anyOpens = anyOpens || port.problem.isEmpty();
        const QString state =
            port.problem.isEmpty() ? u"opens"_s : u"cannot be opened: "_s + port.problem;
        printData(
            u"%1\t%2\t%3\t%4\n"_s.arg(port.name, port.device, port.description, state).toUtf8());
    }
    if (anyOpens)
        return Success;
    tell(ports.isEmpty() ? Language::say(u"no serial port found"_s, u"找不到串口"_s)
                         : Language::say(u"no port opens"_s, u"没有可以打开的端口"_s));
    return PortProblem;
}

Status commandDefaults(const QString &outputPath)
{
    FieldValues fields;
    loadFactoryDefaults(fields);
    Profile profile;
    profile.readFields(fields);
    return output(profile, outputPath);
}

// The commands, each with what it takes; the help and every usage message come from here.
struct Command
{
    const char *name;
    const char *arguments; // as the usage line shows them
    const char *summary;
    int files;
    bool takesPort, takesOutput, takesVerify, takesWriteModes; // --dry-run, --connect, --repeat
};

const Command commands[] = {
    {"ports", "", "the window's ports; those that do not open, with why", 0, false, false, false,
     false},
    {"read", "[--port PORT] [-o FILE [--force]]",
     "read the tracker (restart it when asked) into a profile", 0, true, true, false, false},
    {"write", "FILE [--port PORT] [--verify] [--connect [--repeat] | --dry-run]",
     "check the profile FILE, then write it to the tracker", 1, true, false, true, true},
    {"exit", "[--port PORT]", "tell the tracker to leave its set-up mode", 0, true, false, false,
     false},
    {"defaults", "[-o FILE [--force]]", "the factory settings as a profile", 0, false, true, false,
     false},
};

QString usageLine(const Command &command)
{
    const QString arguments = QLatin1String(command.arguments);
    return u"norvo-cli "_s + QLatin1String(command.name) +
           (arguments.isEmpty() ? QString() : u" "_s + arguments);
}

QString commandList()
{
    QString list;
    for (const Command &command : commands) {
        const QString line = u"  "_s + usageLine(command).mid(10);
        list += line.size() < 30 ? line.leftJustified(30) : line + u"\n"_s + QString(30, u' ');
        list += QLatin1String(command.summary) + u"\n"_s;
    }
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same settings file as the window's, in the same place.
    QCoreApplication::setApplicationName(u"norvo-config"_s);
    QCoreApplication::setApplicationVersion(u"" NORVO_VERSION ""_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Reads, writes and backs up the settings of a Norvo tracker from a shell.\n"
        "\n"
        "Commands:\n"_s +
        commandList() +
        u"\n"
        "PORT is a port name (COM3, mapped to a device as the window maps it) or a device path\n"
        "(/dev/ttyUSB0); without --port, the port the window used last. A profile goes to\n"
        "stdout unless -o names a file, which is not replaced without --force. --trace FILE\n"
        "records every byte and event of the serial port in FILE (any command). Messages\n"
        "follow the locale (both languages under zh*), or --lang en, zh or both. Exit status:\n"
        "0 success, 2 usage, 3 file, 4 port, 5 no answer, 6 not acknowledged, 7 verify found\n"
        "differences, 130 interrupted."_s);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(u"version"_s, u"Show the program's version."_s);
    const QCommandLineOption port(u"port"_s, u"The port: COMn or a device path."_s, u"PORT"_s);
    const QCommandLineOption out({u"o"_s, u"output"_s}, u"Write the profile to FILE."_s, u"FILE"_s);
    const QCommandLineOption force(u"force"_s, u"Replace the file -o names if it exists."_s);
    const QCommandLineOption verifyOption(
        u"verify"_s, u"After a write, read the tracker back and list what differs."_s);
    const QCommandLineOption settings(
        u"settings"_s, u"The settings file with the port map and the last port used."_s, u"FILE"_s);
    const QCommandLineOption traceOption(
        u"trace"_s, u"Record every byte and event of the serial port in FILE."_s, u"FILE"_s);
    const QCommandLineOption dryRunOption(
        u"dry-run"_s, u"Check the profile and print what a write would send; open no port."_s);
    const QCommandLineOption connectOption(
        u"connect"_s,
        u"With write: call the tracker first, as a read does, and let it go after."_s);
    const QCommandLineOption repeatOption(
        u"repeat"_s,
        u"With write --connect: tracker after tracker, a line for each, until Ctrl+C."_s);
    const QCommandLineOption langOption(
        u"lang"_s, u"Messages in en, zh or both; without it, as the locale says."_s, u"LANG"_s);
    parser.addOptions({version, port, out, force, verifyOption, settings, traceOption, dryRunOption,
                       connectOption, repeatOption, langOption});
    parser.addPositionalArgument(u"command"_s, u"ports, read, write, exit or defaults."_s);
    parser.addPositionalArgument(u"FILE"_s, u"The profile to write (write only)."_s, u"[FILE]"_s);

    const auto usage = [](const QString &problem, const QString &line = {}) {
        tell(problem + u"\n"_s +
             (line.isEmpty() ? u"see norvo-cli --help"_s : u"usage: "_s + line));
        return int(Usage);
    };
    Language::set(Language::fromEnvironment());
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(langOption)) {
        const auto chosen = Language::fromOption(parser.value(langOption));
        if (!chosen)
            return usage(
                u"--lang takes en, zh or both, not \"%1\""_s.arg(parser.value(langOption)));
        Language::set(*chosen);
    }
    if (parser.isSet(help))
        parser.showHelp(Success);
    if (parser.isSet(version)) {
        printData("norvo-cli " NORVO_VERSION "\n");
        return Success;
    }

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage(u"a command is missing"_s);
    const QString command = args.first();
    const auto *chosen = std::find_if(std::begin(commands), std::end(commands), [&](const auto &c) {
        return command == QLatin1String(c.name);
    });
    if (chosen == std::end(commands))
        return usage(u"unknown command \"%1\""_s.arg(command));
    const QString line = usageLine(*chosen);
    if (args.size() - 1 != chosen->files)
        return usage(chosen->files ? u"%1 takes one profile FILE"_s.arg(command)
                                   : u"%1 takes no FILE"_s.arg(command),
                     line);
    for (const auto &[option, allowed] :
         {std::pair{&port, chosen->takesPort}, std::pair{&out, chosen->takesOutput},
          std::pair{&verifyOption, chosen->takesVerify},
          std::pair{&dryRunOption, chosen->takesWriteModes},
          std::pair{&connectOption, chosen->takesWriteModes},
          std::pair{&repeatOption, chosen->takesWriteModes}}) {
        const QString name = option->names().constFirst();
        if (parser.isSet(*option) && !allowed)
            return usage(
                u"%1 takes no %2%3"_s.arg(command, name.size() == 1 ? u"-"_s : u"--"_s, name),
                line);
    }
    if (parser.isSet(force) && !parser.isSet(out))
        return usage(u"--force goes with -o FILE"_s, line);
    if (parser.isSet(dryRunOption) && parser.isSet(verifyOption))
        return usage(u"--dry-run sends nothing, so there is nothing to --verify"_s, line);
    if (parser.isSet(dryRunOption) && (parser.isSet(connectOption) || parser.isSet(repeatOption)))
        return usage(u"--dry-run calls no tracker: no --connect or --repeat"_s, line);

    // Opened before anything else, so that a trace that cannot be kept stops the run early.
    SerialTrace trace;
    if (parser.isSet(traceOption)) {
        QString error;
        if (!trace.writeTo(parser.value(traceOption), &error)) {
            tell(Language::say(u"cannot write the trace %1: %2"_s, u"无法写入串口记录 %1：%2"_s)
                     .arg(parser.value(traceOption), error));
            return FileProblem;
        }
    }

    if (const Status status = checkOutput(parser.value(out), parser.isSet(force));
        status != Success)
        return status;
    if (command == u"defaults")
        return commandDefaults(parser.value(out));

    const QString userSettings = parser.isSet(settings)
                                     ? parser.value(settings)
                                     : IniFile::locate(Session::SettingsFileName);
    // Port names are matched without regard to case, as the port map's keys are.
    QString portGiven = parser.value(port);
    if (portGiven.startsWith(u"COM"_s, Qt::CaseInsensitive) && !portGiven.contains(u'/'))
        portGiven = u"COM"_s + portGiven.mid(3);
    PortChoice choice(userSettings);
    if (parser.isSet(traceOption))
        choice.setTrace(&trace);
    if (const QString problem = choice.prepare(portGiven); !problem.isEmpty())
        return problem.startsWith(u"--port"_s) ? usage(problem) : (tell(problem), int(Unexpected));
    if (portGiven.contains(u'/'))
        callPortBy(choice.port(), portGiven);

    InterruptWatch watch;
    if (!watch.isWatching())
        tell(Language::say(u"cannot catch Ctrl+C; it will end the program at once"_s,
                           u"无法捕获 Ctrl+C；按下它会立即结束程序"_s));
    if (command == u"ports")
        return commandPorts(choice);
    if (command == u"read")
        return commandRead(choice, parser.value(out), watch);
    if (command == u"write")
        return commandWrite(choice, args.at(1),
                            WriteModes{parser.isSet(verifyOption), parser.isSet(dryRunOption),
                                       parser.isSet(connectOption) || parser.isSet(repeatOption),
                                       parser.isSet(repeatOption)},
                            watch);
    return commandExit(choice);
}
