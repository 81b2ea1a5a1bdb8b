// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandline.h"

#include "cli/commands.h"
#include "cli/language.h"
#include "cli/profileoutput.h"
#include "cli/terminalview.h"
#include "link/inifile.h"
#include "link/serialtrace.h"
#include "session/history.h"
#include "session/messages.h"
#include "session/session.h"

#include <filesystem>
#include <QDir>
#include <QFileInfo>
#include <system_error>
#include <utility>

using namespace Qt::StringLiterals;

// The options are kept as members, so the rest of the class asks the parser by object and not by a
// repeated name. m_help comes from a call on m_parser, so m_parser must be declared before it:
// members are initialised in the order of their declaration.
CommandLine::CommandLine()
    : m_help(m_parser.addHelpOption()), m_version(u"version"_s, u"Show the program's version."_s),
      m_port(u"port"_s, u"The port: COMn or a device path."_s, u"PORT"_s),
      m_out({u"o"_s, u"output"_s}, u"Write the profile to FILE."_s, u"FILE"_s),
      m_force(u"force"_s, u"Replace the file -o or --trace names if it exists."_s),
      m_verify(u"verify"_s, u"After a write, read the tracker back and list what differs."_s),
      m_settings(u"settings"_s, u"The settings file with the port map and the last port used."_s,
                 u"FILE"_s),
      m_traceFile(u"trace"_s, u"Record every byte and event of the serial port in FILE."_s,
                  u"FILE"_s),
      m_dryRun(u"dry-run"_s,
               u"Check the profile and print what a write would send; open no port."_s),
      m_connect(u"connect"_s,
                u"With write: call the tracker first, as a read does, and let it go after."_s),
      m_repeat(u"repeat"_s,
               u"With write --connect: tracker after tracker, a line for each, until Ctrl+C."_s),
      m_lang(u"lang"_s, u"Messages in en, zh or both; without it, as the locale says."_s,
             u"LANG"_s),
      m_noHistory(u"no-history"_s, u"Keep no read or write of this run in the history."_s),
      m_last(u"last"_s, u"With history: only the newest file's path."_s),
      m_against(u"against"_s, u"With write --dry-run: list the settings that differ from FILE's."_s,
                u"FILE"_s)
{
    m_parser.setApplicationDescription(
        u"Reads, writes and backs up the settings of a Norvo tracker from a shell.\n"
        "\n"
        "Commands:\n"_s +
        commandList() +
        u"\n"
        "PORT is a port name (COM3, mapped to a device as the window maps it) or a device path\n"
        "(/dev/ttyUSB0); without --port, the port the window used last. A profile goes to\n"
        "stdout unless -o names a file, which is not replaced without --force. --trace FILE\n"
        "records every byte and event of the serial port in FILE (any command); like -o, it\n"
        "replaces an existing file only with --force, and never a file the command reads.\n"
        "Every successful read and write is kept in the history folder (--no-history: not\n"
        "this run); a restore is norvo-cli write \"$(norvo-cli history CALLSIGN --last)\"\n"
        "--connect. diff ends with status 1 when the profiles differ.\n"
        "Messages follow the locale (both languages under zh*), or --lang en, zh or both.\n"
        "Exit status:\n"
        "0 success, 2 usage, 3 file, 4 port, 5 no answer, 6 not acknowledged, 7 verify found\n"
        "differences, 130 interrupted."_s);
    // The help option is absent here because addHelpOption() has already added it.
    m_parser.addOptions({m_version, m_port, m_out, m_force, m_verify, m_settings, m_traceFile,
                         m_dryRun, m_connect, m_repeat, m_lang, m_noHistory, m_last, m_against});
    m_parser.addPositionalArgument(u"command"_s,
                                   u"ports, read, write, exit, defaults, history or diff."_s);
    // Positional arguments declared here only shape the help text. The parser does not enforce
    // their number; check() does that for each command.
    m_parser.addPositionalArgument(u"FILE"_s, u"The profile to write (write only)."_s, u"[FILE]"_s);
}

// Defined here, where SerialTrace and History are complete types, as deleting them through a
// unique_ptr requires.
CommandLine::~CommandLine() = default;

// Returns the status to end with, or nothing when the run goes on. It comes before the other
// methods, which read what the parser holds after it.
std::optional<Status> CommandLine::parse(const QStringList &arguments)
{
    // Set before parsing, so that an error in the arguments already has a language; --lang
    // replaces it further down.
    Language::set(Language::fromEnvironment());
    m_arguments = arguments;
    // parse() only reports a failure, where process() would print and end the program itself.
    if (!m_parser.parse(arguments))
        return usageError(m_parser.errorText());
    if (m_parser.isSet(m_lang)) {
        const auto chosen = Language::fromOption(m_parser.value(m_lang));
        if (!chosen)
            return usageError(
                u"--lang takes en, zh or both, not \"%1\""_s.arg(m_parser.value(m_lang)));
        Language::set(*chosen);
    }
    // Help and version are answered before a missing command is complained of, so "norvo-cli
    // --help" succeeds on its own.
    if (m_parser.isSet(m_help)) {
        // Always on the standard output (Qt shows its help in a message box on Windows when no
        // console is attached, which would hang a script), and under the program's name rather
        // than the path it was started by.
        QString help = m_parser.helpText();
        if (const QString started = arguments.value(0); !started.isEmpty()) {
            // Only the first occurrence is replaced, so the same text later in the help stays as
            // it is.
            if (const qsizetype at = help.indexOf(started); at >= 0)
                help.replace(at, started.size(), u"norvo-cli"_s);
        }
        printData(help.toUtf8());
        return Success;
    }
    if (m_parser.isSet(m_version)) {
        printData("norvo-cli " NORVO_VERSION "\n");
        return Success;
    }
    if (m_parser.positionalArguments().isEmpty())
        return usageError(u"a command is missing"_s);
    return std::nullopt;
}

QString CommandLine::commandName() const
{
    return m_parser.positionalArguments().value(0);
}

// Holds the arguments against what the command allows and returns the first problem as a usage
// error. It relies on parse() having found a command.
std::optional<Status> CommandLine::check(const Command &command) const
{
    const QString name = commandName();
    const QString line = usageLine(command);
    // The command itself is the first positional argument and is not counted.
    const qsizetype given = m_parser.positionalArguments().size() - 1;
    // With files 1 and moreFiles 0 exactly one argument passes; with files 0 and moreFiles 1, none
    // or one passes and two are refused.
    if (given < command.files || given > command.files + command.moreFiles) {
        const QString problem = command.moreFiles > 0 ? u"%1 takes at most one CALLSIGN"_s
                                : command.files == 2  ? u"%1 takes two profile FILEs"_s
                                : command.files == 1  ? u"%1 takes one profile FILE"_s
                                                      : u"%1 takes no FILE"_s;
        return usageError(problem.arg(name), line);
    }
    // Pairs each option with the command's permission for it. An option that only some commands
    // take needs a line here, or it is accepted without a word where it has no effect.
    for (const auto &[option, allowed] :
         {std::pair{&m_port, command.takesPort}, std::pair{&m_out, command.takesOutput},
          std::pair{&m_verify, command.takesVerify}, std::pair{&m_dryRun, command.takesWriteModes},
          std::pair{&m_connect, command.takesWriteModes},
          std::pair{&m_repeat, command.takesWriteModes}, std::pair{&m_last, command.takesLast},
          std::pair{&m_against, command.takesAgainst}}) {
        // The first name decides the dashes: "o" has one letter and is shown as "-o", "verify" as
        // "--verify".
        const QString optionName = option->names().constFirst();
        if (m_parser.isSet(*option) && !allowed)
            return usageError(u"%1 takes no %2%3"_s.arg(
                                  name, optionName.size() == 1 ? u"-"_s : u"--"_s, optionName),
                              line);
    }
    // From here on the options are held against each other, whatever the command.
    if (m_parser.isSet(m_force) && !m_parser.isSet(m_out) && !m_parser.isSet(m_traceFile))
        return usageError(u"--force goes with -o FILE or --trace FILE"_s, line);
    if (m_parser.isSet(m_dryRun) && m_parser.isSet(m_verify))
        return usageError(u"--dry-run sends nothing, so there is nothing to --verify"_s, line);
    if (m_parser.isSet(m_dryRun) && (m_parser.isSet(m_connect) || m_parser.isSet(m_repeat)))
        return usageError(u"--dry-run calls no tracker: no --connect or --repeat"_s, line);
    if (m_parser.isSet(m_against) && !m_parser.isSet(m_dryRun))
        return usageError(u"--against goes with --dry-run"_s, line);
    if (m_parser.isSet(m_repeat) && !m_parser.isSet(m_connect))
        return usageError(u"--repeat goes with --connect"_s, line);
    return std::nullopt;
}

namespace {

// Whether two paths name one file, whether or not it exists yet: by the file's identity (a link
// or another spelling of the path is the same file), else by the folder it would be made in.
bool sameFile(const QString &a, const QString &b)
{
    std::error_code error;
    const std::filesystem::path pathA = a.toStdU16String(), pathB = b.toStdU16String();
    // The overload with an error code returns false instead of throwing when the paths cannot be
    // compared, for instance when neither file exists yet.
    if (std::filesystem::equivalent(pathA, pathB, error))
        return true;
    const auto place = [](const QString &path) {
        const QFileInfo file(path);
        // Resolves links in the folder, as the file itself may not exist. If /tmp/l links to
        // /tmp/d, both /tmp/l/a and /tmp/d/a give /tmp/d/a. A folder that does not exist has no
        // canonical path, so the absolute path stands in.
        const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
        return folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
    };
    // Places are compared only when both files are still to be made. If just one exists they
    // differ, and if both exist their identity has decided above.
    return !QFileInfo::exists(a) && !QFileInfo::exists(b) && place(a) == place(b);
}

} // namespace

// Must run before the command does: it refuses clashing paths, then starts the trace and sets up
// the history that the command uses.
std::optional<Status> CommandLine::openFiles()
{
    // What the command writes may be nothing it reads, nor the same file twice: a trace made
    // over the profile would empty it before the profile is read.
    struct Named
    {
        QString role;
        QString path;
    };
    QList<Named> outputs;
    if (m_parser.isSet(m_traceFile))
        outputs.append({u"the trace"_s, m_parser.value(m_traceFile)});
    // An output of "-" is not treated as a file, so it takes no part in the comparison or the
    // check for an existing file.
    if (!output().isEmpty() && output() != u"-")
        outputs.append({u"the output -o"_s, output()});
    QList<Named> all = outputs;
    if (!file().isEmpty())
        all.append({u"the profile FILE"_s, file()});
    // Compared even without --settings, since the default settings file could be named as an
    // output too.
    all.append({u"the settings file"_s, settingsFile()});
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        // The outputs stand at the front of both lists in the same order, so starting at i + 1
        // skips the output itself and pairs already compared. With a trace, an -o file and the
        // settings file, the pairs are 0-1, 0-2 and 1-2.
        for (qsizetype j = i + 1; j < all.size(); ++j) {
            if (sameFile(outputs[i].path, all[j].path))
                return usageError(u"%1 %2 is also %3: it would be written over"_s.arg(
                    outputs[i].role, outputs[i].path, all[j].role));
        }
    }
    // Every file to write is checked before any is written.
    for (const Named &named : outputs) {
        if (const Status status = checkOutput(named.path, force()); status != Success)
            return status;
    }
    if (m_parser.isSet(m_traceFile)) {
        m_trace = std::make_unique<SerialTrace>();
        QStringList words{u"norvo-cli"_s};
        // The program's path is dropped, and an argument with a blank is put in quotes so the
        // recorded command line shows where it begins and ends: my file becomes "my file".
        for (const QString &argument : m_arguments.mid(1))
            words << (argument.contains(u' ') ? u"\""_s + argument + u"\""_s : argument);
        m_trace->setOrigin(Messages::ProgramAndVersion, words.join(u' '));
        QString error;
        if (!m_trace->writeTo(m_parser.value(m_traceFile), &error)) {
            tell(Language::say(u"cannot write the trace %1: %2"_s, u"无法写入串口记录 %1：%2"_s)
                     .arg(m_parser.value(m_traceFile), error));
            return FileProblem;
        }
    }
    // Made even with --no-history, which only disables it, because commandHistory dereferences the
    // pointer without a test. Its place is derived from the settings file, so --settings has a say
    // in it.
    m_history = std::make_unique<History>(History::locate(settingsFile()));
    m_history->setEnabled(!m_parser.isSet(m_noHistory));
    return std::nullopt;
}

QString CommandLine::file() const
{
    // Empty when only the command was given; openFiles() tests for that.
    return m_parser.positionalArguments().value(1);
}

QStringList CommandLine::files() const
{
    // Holds as many entries as check() let through, which is why commandDiff can take the first
    // two without a test of its own.
    return m_parser.positionalArguments().mid(1);
}

bool CommandLine::last() const
{
    return m_parser.isSet(m_last);
}

QString CommandLine::against() const
{
    return m_parser.value(m_against);
}

QString CommandLine::output() const
{
    // Empty without -o, which openFiles() takes as no file to check.
    return m_parser.value(m_out);
}

bool CommandLine::force() const
{
    return m_parser.isSet(m_force);
}

QString CommandLine::port() const
{
    return m_parser.value(m_port);
}

QString CommandLine::settingsFile() const
{
    return m_parser.isSet(m_settings) ? m_parser.value(m_settings)
                                      : IniFile::locate(Session::SettingsFileName);
}

WriteModes CommandLine::writeModes() const
{
    // Designated initialisers must follow the order in which WriteModes declares its members.
    return {.verify = m_parser.isSet(m_verify),
            .dryRun = m_parser.isSet(m_dryRun),
            .connect = m_parser.isSet(m_connect),
            .repeat = m_parser.isSet(m_repeat)};
}

Status usageError(const QString &problem, const QString &usage)
{
    // Without a usage line, as when parse() fails before a command is known, the message points to
    // --help. The status is returned so that callers can report and leave in one statement.
    tell(problem + u"\n"_s + (usage.isEmpty() ? u"see norvo-cli --help"_s : u"usage: "_s + usage));
    return Usage;
}
