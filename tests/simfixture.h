// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the conversation share: the tracker simulator run as a separate program, a
// tracker played by the test itself on a pseudo-terminal for replies the simulator does not give,
// and a port map that keeps the tests off the machine's real serial ports.

#include "link/inifile.h"
#include "link/portnames.h"
#include "sim/ptyends.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

// Every COM1..COM16 points at a device that does not exist, so that nothing a test does reaches
// the machine's own ports (this machine has a /dev/ttyS0 that opens, the default for COM13).
// Tests then map the ports they use.
inline void isolatePorts(const QString &settingsPath)
{
    IniFile settings(settingsPath);
    for (int n = 1; n <= PortNames::ScannedPorts; ++n)
        settings.write(QStringLiteral("PortMap"), PortNames::name(n),
                       QStringLiteral("/nonexistent/norvo-tty%1").arg(n));
}

// How many of this process's descriptors have the device open. The program's port is one of
// them; a tracker the test plays itself holds one more.
inline int openHere(const QString &device)
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd :
         fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == device)
            ++count;
    }
    return count;
}

inline void mapPort(const QString &settingsPath, int n, const QString &device)
{
    IniFile(settingsPath).write(QStringLiteral("PortMap"), PortNames::name(n), device);
}

// One run of norvo-sim with its terminal mapped to COMn; stopped when it goes out of scope.
class Simulator
{
public:
    struct Chunk
    {
        qint64 us; // since the simulator started
        QByteArray bytes;
    };

    // Whether the gaps between the arrivals of a run of sends show the pauses made between them,
    // gap after gap. The simulator stamps a chunk when it reads it, which on a busy machine may be
    // several milliseconds after it arrived (4 ms seen with one core busy, 8 ms while building, 13
    // ms with the tests side by side), so a gap can look shorter than the pause was, by as much
    // as the gap before it looks longer. A gap may fall short by 10 ms or by what the gap before it
    // ran over, whichever is more, but never by half its pause: a pause missing on the wire, or
    // made only after the bytes that should follow it, is always caught.
    class PauseCheck
    {
    public:
        bool shows(qint64 gapUs, int pauseMs)
        {
            const qint64 wantedUs = qint64(pauseMs) * 1000;
            const qint64 allowedUs = std::min(wantedUs / 2, std::max<qint64>(10'000, m_overrunUs));
            m_overrunUs = gapUs - wantedUs;
            return gapUs >= wantedUs - allowedUs;
        }

    private:
        qint64 m_overrunUs = 0;
    };

    // The same for a single gap.
    static bool showsPause(qint64 gapUs, int pauseMs) { return PauseCheck().shows(gapUs, pauseMs); }

    Simulator() = default;
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;
    ~Simulator() { stop(); }

    bool start(const QString &settingsPath, int com, const QStringList &options = {})
    {
        QStringList arguments{QStringLiteral("--portmap"), settingsPath,
                              QStringLiteral("--com"),     QString::number(com),
                              QStringLiteral("--log"),     logPath(),
                              QStringLiteral("--state"),   statePath()};
        arguments << QStringLiteral("--settle-on-input");
        arguments += options;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test that crashes must not leave the simulator behind. The simulator stamps the bytes'
        // arrivals, by which the tests measure the pauses on the line: where the system allows
        // it (root), it goes before the tests' other processes, so that a busy machine delays its
        // reads, and shortens a pause as it measures it, less. (A real-time class would be worse:
        // simulators starting side by side would hold both cores from each other.)
        m_process.setChildProcessModifier([] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::setpriority(PRIO_PROCESS, 0, -10);
        });
        m_process.start(QStringLiteral(NORVO_SIM_PATH), arguments);
        if (!m_process.waitForStarted(5000))
            return false;
        // The first line is the terminal's path; the port map has been written by then.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000))
                return false;
        }
        m_terminal = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return !m_terminal.isEmpty();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    QString terminal() const { return m_terminal; }

    // Waits until the simulator has read, logged and taken in everything sent to it so far: its
    // log and its state file may lag behind what the program sent.
    void settle()
    {
        if (m_process.state() != QProcess::Running)
            return;
        m_process.write("settle\n");
        const bool settled = QTest::qWaitFor(
            [this] {
                while (m_process.canReadLine()) {
                    if (m_process.readLine().trimmed() == "settled")
                        return true;
                }
                return false;
            },
            5000);
        if (!settled)
            qWarning("the simulator did not settle");
    }

    QList<Chunk> log() const
    {
        QList<Chunk> chunks;
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return chunks;
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
            if (fields.size() == 2)
                chunks.append({fields[0].toLongLong(), QByteArray::fromHex(fields[1])});
        }
        return chunks;
    }

    QByteArray received() const
    {
        QByteArray all;
        for (const Chunk &chunk : log())
            all += chunk.bytes;
        return all;
    }

    // When the byte at offset (in received()) arrived, in microseconds.
    qint64 arrival(qsizetype offset) const
    {
        for (const Chunk &chunk : log()) {
            if (offset < chunk.bytes.size())
                return chunk.us;
            offset -= chunk.bytes.size();
        }
        return -1;
    }

    // The tracker's settings as report lines, once it has taken in what was sent to it.
    QList<QByteArray> state()
    {
        settle();
        QFile file(statePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("sim.log")); }
    QString statePath() const { return m_dir.filePath(QStringLiteral("sim.state")); }

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_terminal;
};

// A tracker played in the test's own process on a pseudo-terminal: it records what arrives and
// lets the test answer as it likes, for replies the simulator does not give.
class PtyTracker
{
public:
    PtyTracker() = default;
    PtyTracker(const PtyTracker &) = delete;
    PtyTracker &operator=(const PtyTracker &) = delete;
    ~PtyTracker() { delete m_notifier; }

    bool open()
    {
        if (!m_ends.open(O_NONBLOCK))
            return false;
        m_notifier = new QSocketNotifier(m_ends.master(), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] {
            char buffer[4096];
            const ssize_t n = ::read(m_ends.master(), buffer, sizeof buffer);
            if (n <= 0)
                return;
            const QByteArray bytes(buffer, n);
            received += bytes;
            if (onReceive)
                onReceive(bytes);
        });
        return true;
    }

    QString path() const { return m_ends.path(); }

    // Answers every "@SETUP" and every "@DISP" (with report, which may be empty) as told.
    void answer(const QByteArray &report)
    {
        onReceive = [this, report](const QByteArray &bytes) {
            if (bytes.contains("@SETUP"))
                send("SETUP\r\n");
            if (bytes.contains("@DISP") && !report.isEmpty())
                send(report);
        };
    }

    void send(const QByteArray &bytes)
    {
        [[maybe_unused]] auto n = ::write(m_ends.master(), bytes.constData(), bytes.size());
    }

    QByteArray received;
    std::function<void(const QByteArray &)> onReceive;

private:
    PtyEnds m_ends;
    QSocketNotifier *m_notifier = nullptr;
};

// Runs an action once, from inside the window's waits, as soon as its condition holds.
class When
{
public:
    When(std::function<bool()> condition, std::function<void()> action)
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this, condition, action] {
            if (!condition())
                return;
            m_timer.stop();
            action();
            done = true;
        });
        m_timer.start();
    }

    bool done = false;

private:
    QTimer m_timer;
};

// Every distinct text a getter returns over time, sampled from inside the window's waits.
class Recorder
{
public:
    explicit Recorder(std::function<QString()> get)
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this, get] {
            const QString now = get();
            if (seen.isEmpty() || seen.last() != now)
                seen.append(now);
        });
        m_timer.start();
    }

    QStringList seen;

private:
    QTimer m_timer;
};
