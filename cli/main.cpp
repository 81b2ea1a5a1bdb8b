// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli: the conversation with the tracker from a shell. Messages go to stderr,
// data (a profile, the port list, the differences a verify found) to stdout, and the exit status
// tells what kind of failure ended it.
#include "cli/interrupt.h"
#include "cli/terminalview.h"
#include "config/defaults.h"
#include "config/fields.h"
#include "config/fieldvalues.h"
#include "config/profile.h"
#include "config/writegroups.h"
#include "link/inifile.h"
#include "link/portnames.h"
#include "session/messages.h"
#include "session/portresolver.h"
#include "session/session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The exit statuses, one per kind of failure (README, "The command line: norvo-cli").
enum Status
{
    Success = 0,
    Unexpected = 1,  // something this program did not foresee
    Usage = 2,       // the command line is wrong
    FileProblem = 3, // a profile cannot be read, is not one, fails the checks, or cannot be written
    PortProblem = 4, // the port cannot be opened, or failed while in use
    NoAnswer = 5,    // the tracker never answered, or sent no report
    NotAcknowledged = 6, // a write went out whole but the tracker did not acknowledge it
    Differs = 7,         // --verify read back settings that differ from the file
    Interrupted = 130,   // Ctrl+C (or SIGTERM); the port is closed
};

const QString PortMap = u"PortMap"_s;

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
    case Session::Error::Busy:
        break;
    }
    return Unexpected;
}

void printData(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// The port numbers the settings file maps in PortMap, beyond those the built-in map knows.
QList<int> mappedPorts(const IniFile &settings)
{
    QList<int> numbers;
    for (const QString &key : settings.keys(PortMap)) {
        const auto n = PortNames::number(key.toUpper());
        if (n && key.startsWith(u"COM"_s, Qt::CaseInsensitive))
            numbers.append(*n);
    }
    return numbers;
}

QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

// The ports of the user's settings file, and a device named with --port under a port name of
// its own. Nothing is written anywhere: the device stays in memory, and the sessions keep their
// line settings in memory, so a shell tool never changes what the window remembers.
class PortChoice : public SettingsFilePorts
{
public:
    explicit PortChoice(const QString &userSettings)
        : SettingsFilePorts(userSettings), m_settings(userSettings)
    {
    }

    // Empty error when the port could be set up.
    QString prepare(const QString &port)
    {
        // Read as the window reads it: a FIFO, a device or a huge file is refused, not waited on,
        // and the tool goes on without it as the window does.
        m_settings.contents();
        if (m_settings.problem() != IniFile::Problem::None)
            tell(m_settings.problemString() + u" ; going on without it"_s);
        if (port.isEmpty() || (port.startsWith(u"COM"_s) && PortNames::number(port))) {
            m_port = port;
            return {};
        }
        if (!port.contains(u'/'))
            return u"--port takes a port name (COM3) or a device path (/dev/ttyUSB0), not \"%1\""_s
                .arg(port);

        // The port number that already stands for the device keeps its name in messages.
        for (const QString &name : knownPorts()) {
            const QString device = SettingsFilePorts::device(name);
            if (!device.isEmpty() && canonical(device) == canonical(port)) {
                m_port = name;
                return {};
            }
        }
        int free = PortNames::ScannedPorts + 1;
        while (!SettingsFilePorts::device(PortNames::name(free)).isEmpty())
            ++free;
        m_port = PortNames::name(free);
        m_device = port;
        return {};
    }

    // The port given with --port, under its port name; empty when none was given.
    QString port() const { return m_port; }

    QString device(const QString &portName) const override
    {
        if (!m_device.isEmpty() && portName == m_port)
            return m_device;
        return SettingsFilePorts::device(portName);
    }

private:
    // The window's ports and the ones the settings file maps beyond them.
    QStringList knownPorts() const
    {
        std::set<int> numbers;
        for (int n : PortNames::scanned())
            numbers.insert(n);
        for (int n : mappedPorts(m_settings))
            numbers.insert(n);
        QStringList names;
        for (int n : numbers)
            names.append(PortNames::name(n));
        return names;
    }

    IniFile m_settings;
    QString m_port;
    QString m_device; // the device path given with --port, when it was one
};

// One command's conversation: the fields in memory, the terminal as its view, the line settings
// kept in memory, on the port given, else on the one the window used last.
class CliSession
{
public:
    CliSession(PortChoice &choice, FieldAccess &fields)
        : m_view(choice.port()),
          m_session(choice.mapFile(), choice, fields, m_view, Session::Storage::Memory)
    {
        if (choice.port().isEmpty())
            m_view.setPortText(m_session.rememberedPort());
    }
    Session &operator*() { return m_session; }
    Session *operator->() { return &m_session; }
    TerminalView &view() { return m_view; }

private:
    TerminalView m_view;
    Session m_session;
};

// What a profile holds that is taken otherwise than it reads: texts longer than their boxes
// (sent whole), and keys that name no field (kept, but they set nothing).
void tellNotes(const QList<ProfileError> &warnings, const QString &path = {},
               const QStringList &unknownKeys = {})
{
    for (const ProfileError &warning : warnings)
        tell(u"warning: "_s + warning.message());
    if (!unknownKeys.isEmpty())
        tell(u"warning: %1: keys not recognised: %2"_s.arg(path, unknownKeys.join(u", "_s)));
}

bool toStdout(const QString &path)
{
    return path.isEmpty() || path == u"-";
}

// Why the profile could not be saved to path, known before anything else is done: a read whose
// file then fails has cost a restart of the tracker. Empty when it can be saved. An existing
// file is replaced only when asked to, as the window's save dialog asks.
QString outputProblem(const QString &path, bool replace)
{
    if (toStdout(path))
        return {};
    const QFileInfo file(path);
    if (file.isDir())
        return u"%1 is a folder"_s.arg(path);
    if (file.exists() && !replace)
        return u"%1 exists; --force replaces it"_s.arg(path);
    const QString folder = file.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return u"cannot save to %1: the folder %2 does not exist"_s.arg(path, folder);
    if (!folderInfo.isDir())
        return u"cannot save to %1: %2 is not a folder"_s.arg(path, folder);
    // The file is saved as a new file beside it, renamed over it once whole: what must be
    // possible is making a file in the folder.
    QTemporaryFile probe(QDir(folder).filePath(u".norvo-cli-XXXXXX"_s));
    if (!probe.open())
        return u"cannot save to %1: %2"_s.arg(path, probe.errorString());
    return {};
}

// A profile to a file, or to stdout when none is named.
Status output(const Profile &profile, const QString &path)
{
    const QString program = Messages::ProgramAndVersion;
    QList<ProfileError> warnings;
    if (toStdout(path)) {
        ProfileError error;
        const auto bytes = profile.written(program, u"stdout"_s, &error, &warnings);
        if (!bytes) {
            tell(u"cannot write the settings: "_s + error.message());
            return FileProblem;
        }
        tellNotes(warnings);
        printData(*bytes);
        return Success;
    }
    QString error;
    if (!profile.save(path, program, &error, &warnings)) {
        tell(u"cannot save the settings: "_s + error);
        return FileProblem;
    }
    tellNotes(warnings);
    tell(u"settings saved to "_s + path);
    return Success;
}

// Ctrl+C stops a running read as the window's "Stop" does, and a running write at its next
// pause.
void stopOnInterrupt(Session &session, InterruptWatch &watch)
{
    QObject::connect(&watch, &InterruptWatch::interrupted, &session,
                     [&session] { session.stop(); });
}

// A read into the fields, Ctrl+C stopping it.
Session::Error readInto(FieldAccess &fields, PortChoice &choice, InterruptWatch &watch,
                        bool askForRestart = false)
{
    CliSession session(choice, fields);
    if (askForRestart)
        session.view().askForRestartWhenCalling();
    stopOnInterrupt(*session, watch);
    if (watch.wasInterrupted())
        return Session::Error::Stopped;
    return session->read();
}

Status commandRead(PortChoice &choice, const QString &outputPath, InterruptWatch &watch)
{
    FieldValues fields;
    const Session::Error error = readInto(fields, choice, watch, true);
    if (watch.wasInterrupted()) {
        tell(u"stopped; the port is closed and nothing was saved"_s);
        return Interrupted;
    }
    if (error != Session::Error::None)
        return statusFor(error);
    tell(u"tracker version: "_s + fields.text(Field::Version));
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

Status commandWrite(PortChoice &choice, const QString &path, bool verify, InterruptWatch &watch)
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

    CliSession session(choice, fields);
    stopOnInterrupt(*session, watch);
    if (watch.wasInterrupted())
        return Interrupted;
    const Session::Error result = session->write();
    if (result != Session::Error::None)
        return statusFor(result);
    if (!verify)
        return Success;

    tell(u"reading the settings back"_s);
    FieldValues back;
    const Session::Error readError = readInto(back, choice, watch);
    if (watch.wasInterrupted())
        return Interrupted;
    if (readError != Session::Error::None)
        return statusFor(readError);
    Profile readBack;
    readBack.readFields(back);
    if (const int differences = listDifferences(*profile, readBack); differences > 0) {
        tell(u"%1 setting(s) on the tracker differ from %2"_s.arg(differences).arg(path));
        return Differs;
    }
    tell(u"the tracker holds every setting of "_s + path);
    return Success;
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
    tell(ports.isEmpty() ? u"no serial port found"_s : u"no port opens"_s);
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
    bool takesPort, takesOutput, takesVerify;
};

const Command commands[] = {
    {"ports", "", "the window's ports; those that do not open, with why", 0, false, false, false},
    {"read", "[--port PORT] [-o FILE [--force]]",
     "read the tracker (restart it when asked) into a profile", 0, true, true, false},
    {"write", "FILE [--port PORT] [--verify]",
     "check the profile FILE, then write it to the tracker", 1, true, false, true},
    {"exit", "[--port PORT]", "tell the tracker to leave its set-up mode", 0, true, false, false},
    {"defaults", "[-o FILE [--force]]", "the factory settings as a profile", 0, false, true, false},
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
        "stdout unless -o names a file, which is not replaced without --force. Exit status:\n"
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
    parser.addOptions({version, port, out, force, verifyOption, settings});
    parser.addPositionalArgument(u"command"_s, u"ports, read, write, exit or defaults."_s);
    parser.addPositionalArgument(u"FILE"_s, u"The profile to write (write only)."_s, u"[FILE]"_s);

    const auto usage = [](const QString &problem, const QString &line = {}) {
        tell(problem + u"\n"_s +
             (line.isEmpty() ? u"see norvo-cli --help"_s : u"usage: "_s + line));
        return int(Usage);
    };
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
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
          std::pair{&verifyOption, chosen->takesVerify}}) {
        const QString name = option->names().constFirst();
        if (parser.isSet(*option) && !allowed)
            return usage(
                u"%1 takes no %2%3"_s.arg(command, name.size() == 1 ? u"-"_s : u"--"_s, name),
                line);
    }
    if (parser.isSet(force) && !parser.isSet(out))
        return usage(u"--force goes with -o FILE"_s, line);

    if (const QString problem = outputProblem(parser.value(out), parser.isSet(force));
        !problem.isEmpty()) {
        tell(problem);
        return FileProblem;
    }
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
    if (const QString problem = choice.prepare(portGiven); !problem.isEmpty())
        return problem.startsWith(u"--port"_s) ? usage(problem) : (tell(problem), int(Unexpected));
    if (portGiven.contains(u'/'))
        callPortBy(choice.port(), portGiven);

    InterruptWatch watch;
    if (!watch.isWatching())
        tell(u"cannot catch Ctrl+C; it will end the program at once"_s);
    if (command == u"ports")
        return commandPorts(choice);
    if (command == u"read")
        return commandRead(choice, parser.value(out), watch);
    if (command == u"write")
        return commandWrite(choice, args.at(1), parser.isSet(verifyOption), watch);
    return commandExit(choice);
}
