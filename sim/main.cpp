// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/inifile.h"
#include "link/portnames.h"
#include "sim/pty.h"
#include "sim/tracker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// The event loop learns of SIGTERM and SIGINT through a pipe, so that it can end normally.
bool catchTerminationSignals()
{
    if (::pipe(signalPipe) != 0)
        return false;
    for (int fd : signalPipe)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "norvo-sim: %s\n", qPrintable(message));
    std::exit(2);
}

int positiveNumber(const QCommandLineParser &parser, const QString &option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 1)
        fail(QStringLiteral("--%1 needs a number of 1 or more").arg(option));
    return value;
}

// A reader sees the old state or the new one whole. The file is no record to keep through a
// crash, so it is not synced to the disk.
bool writeState(const QString &path, const QList<QByteArray> &lines)
{
    const QString partial = path + QStringLiteral(".new");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QByteArray &line : lines)
        file.write(line + '\n');
    if (!file.flush())
        return false;
    file.close();
    return ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) ==
           0;
}

// Writes the state file on a thread of its own. The thread that reads the line stamps each byte
// as it reads it, and the file system can hold a rename up for tens of milliseconds while the
// disk is busy: longer than the pauses measured between the program's commands. The newest state
// handed over is the one written; wait() returns once it is in the file.
class StateWriter
{
public:
    explicit StateWriter(QString path) : m_path(std::move(path))
    {
        if (!m_path.isEmpty())
            m_thread = std::thread([this] { run(); });
    }
    StateWriter(const StateWriter &) = delete;
    StateWriter &operator=(const StateWriter &) = delete;
    // Writes what was handed over last, then ends the thread.
    ~StateWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void save(QList<QByteArray> lines)
    {
        if (m_path.isEmpty())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_pending = std::move(lines);
            m_busy = true;
        }
        m_wake.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_written.wait(lock, [this] { return !m_busy; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_stopping; });
            if (!m_pending)
                return;
            const QList<QByteArray> lines = std::move(*m_pending);
            m_pending.reset();
            lock.unlock();
            if (!writeState(m_path, lines))
                std::fprintf(stderr, "norvo-sim: cannot write %s\n", qPrintable(m_path));
            lock.lock();
            if (!m_pending) {
                m_busy = false;
                m_written.notify_all();
            }
        }
    }

    const QString m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::optional<QList<QByteArray>> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvo-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays a Norvo tracker on a pseudo-terminal and prints its path."));
    parser.addHelpOption();
    parser.addOptions({
        {"portmap", "Write COM<n>=<terminal path> into section PortMap of FILE.", "FILE"},
        {"com", "The port number for --portmap.", "N"},
        {"log", "Record every received chunk as '<microseconds> <hex bytes>'.", "FILE"},
        {"state", "Keep the current settings in FILE as report lines.", "FILE"},
        {"set", "An initial setting, given as a setting command (repeatable).", "COMMAND"},
        {"version", "The version text of report line 00.", "TEXT"},
        {"answer-from", "Answer @SETUP only from the Nth one on.", "N"},
        {"never-answer", "Never answer @SETUP."},
        {"answer-until-exit", "Answer @SETUP no more after the first @EXIT."},
        {"no-report", "Answer @DISP with no report."},
        {"ack", "Acknowledge setting commands: each, last (only @17) or never.", "MODE"},
        {"garbage", "Send a line of noise before every reply line."},
        {"hangup-after", "Hang up on the Nth received command instead of answering it.", "N"},
        {"long-line", "After the @SETUP answer send N bytes without a line end.", "N"},
        {"refuse", "Neither keep nor acknowledge setting commands of CODE (repeatable).", "CODE"},
        {"report-line",
         "A report line such as '08 00150', sent in place of the tracker's own "
         "line of its code (repeatable).",
         "LINE"},
        {"settle-on-input", "Answer each line on standard input with 'settled' once everything "
                            "written to the terminal so far has been received (and logged)."},
    });
    parser.process(app);

    TrackerOptions options;
    if (parser.isSet("version"))
        options.version = parser.value("version").toLatin1();
    if (parser.isSet("answer-from"))
        options.answerFrom = positiveNumber(parser, "answer-from");
    if (parser.isSet("never-answer"))
        options.answerFrom = 0;
    options.answerUntilExit = parser.isSet("answer-until-exit");
    options.noReport = parser.isSet("no-report");
    if (parser.isSet("ack")) {
        const QString mode = parser.value("ack");
        if (mode == "each")
            options.ack = AckMode::Each;
        else if (mode == "last")
            options.ack = AckMode::Last;
        else if (mode == "never")
            options.ack = AckMode::Never;
        else
            fail(QStringLiteral("--ack takes each, last or never"));
    }
    options.garbage = parser.isSet("garbage");
    if (parser.isSet("hangup-after"))
        options.hangUpAfter = positiveNumber(parser, "hangup-after");
    if (parser.isSet("long-line"))
        options.longLine = positiveNumber(parser, "long-line");
    for (const QString &code : parser.values("refuse")) {
        bool ok = false;
        options.refused.append(code.toInt(&ok));
        if (!ok || code.size() != 2)
            fail(QStringLiteral("--refuse takes a two-digit setting code, such as 16"));
    }
    for (const QString &line : parser.values("report-line")) {
        if (line.size() < 3 || !line.at(0).isDigit() || !line.at(1).isDigit() || line.at(2) != u' ')
            fail(QStringLiteral("--report-line takes a report line, such as '08 00150'"));
        options.reportInPlace.append(line.toLatin1());
    }
    if (parser.isSet("portmap") != parser.isSet("com"))
        fail(QStringLiteral("--portmap and --com go together"));
    const int comNumber = parser.isSet("com") ? positiveNumber(parser, "com") : 0;

    Tracker tracker(options);
    for (const QString &command : parser.values("set")) {
        if (const QString problem = tracker.model().apply(command.toLatin1()); !problem.isEmpty())
            fail(QStringLiteral("--set: not a setting command the tracker takes: %1 (%2)")
                     .arg(command, problem));
    }

    if (!catchTerminationSignals())
        fail(QStringLiteral("cannot catch SIGTERM/SIGINT"));
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    PseudoTerminal terminal;
    if (!terminal.open())
        fail(terminal.errorString());

    QFile log(parser.value("log"));
    if (parser.isSet("log") && !log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write %1: %2").arg(log.fileName(), log.errorString()));

    StateWriter state(parser.value("state"));
    const auto saveState = [&] { state.save(tracker.model().reportLines()); };
    // In the file before anyone learns the terminal's path.
    saveState();
    state.wait();

    IniFile portMap(parser.value("portmap"));
    const QString portKey = PortNames::name(comNumber);
    if (comNumber > 0) {
        // The program's configuration folder does not exist on an account that never ran it.
        const QString folder = QFileInfo(portMap.path()).absolutePath();
        if (!QDir().mkpath(folder))
            fail(QStringLiteral("cannot make the folder %1").arg(folder));
        // The problem names the file.
        if (!portMap.write(QStringLiteral("PortMap"), portKey, terminal.path()))
            fail(portMap.problemString());
    }

    QObject::connect(&terminal, &PseudoTerminal::received, &tracker, [&](const QByteArray &bytes) {
        if (log.isOpen()) {
            log.write(QByteArray::number(sinceStart.nsecsElapsed() / 1000) + ' ' + bytes.toHex() +
                      '\n');
            log.flush();
        }
        tracker.receive(bytes);
    });
    QObject::connect(&tracker, &Tracker::send, &terminal, &PseudoTerminal::send);
    QObject::connect(&tracker, &Tracker::settingsChanged, &tracker, saveState);
    // Queued: the hang-up closes the line that delivered the command.
    QObject::connect(
        &tracker, &Tracker::hangUpRequested, &app,
        [&] {
            terminal.hangUp();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    QObject::connect(&terminal, &PseudoTerminal::closed, &app, [&](const QString &reason) {
        std::fprintf(stderr, "norvo-sim: line closed: %s\n", qPrintable(reason));
        QCoreApplication::exit(1);
    });

    // Whoever drives the simulator learns when it has taken in all that was sent to it, rather
    // than waiting for its log to stay still.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(parser.isSet("settle-on-input"));
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        terminal.readArrived(10);
        state.wait();
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n')
                std::printf("settled\n");
        }
        std::fflush(stdout);
    });

    std::printf("%s\n", qPrintable(terminal.path()));
    std::fflush(stdout);

    const int result = QCoreApplication::exec();
    saveState();
    // The terminal ends with the simulator; an entry left behind would send the program to a
    // dead path, or to another program's terminal once the number is reused. An entry someone
    // has pointed elsewhere meanwhile is theirs.
    if (comNumber > 0 && portMap.read(QStringLiteral("PortMap"), portKey) == terminal.path() &&
        !portMap.remove(QStringLiteral("PortMap"), portKey))
        std::fprintf(stderr, "norvo-sim: %s\n", qPrintable(portMap.problemString()));
    return result;
}
