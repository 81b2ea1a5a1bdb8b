// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-bench: how fast and how lean the program is against the tracker simulator on a
// pseudo-terminal (which has no line time, so every figure is the program's own).
//
//   write wall / pauses   a complete write's wall time over the sum of its pauses (goal <= 1.02)
//   CPU / wall            processor time over wall time during a read and a write (goal <= 0.01)
//   start-up              window created, ports 1-16 scanned, window shown (goal <= 250 ms median)
//   port list             the chooser's list opened, which scans ports 1-16 again (goal < 50 ms)
//   receive path          report lines through the serial event and the decoding (goal >= 1 MB/s)
//   norvo-cli write       the command line's write, process start to exit, over its pauses
//                         (goal <= 1.02), and its start-up to the first byte sent
//   peak memory           the process's maximum resident size
#include "config/defaults.h"
#include "config/fieldvalues.h"
#include "config/profile.h"
#include "link/inifile.h"
#include "link/serialcontrol.h"
#include "session/receivepath.h"
#include "sim/ptyends.h"
#include "ui/mainwindow.h"
#include "ui/windowfields.h"
#include "ui_mainwindow.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QWindow>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int SimPort = 3;
constexpr int StartupRuns = 7;
constexpr int ListOpenings = 15;
constexpr int WriteRuns = 3;
constexpr int PausesMs = 1470;
constexpr int PausesWithVirtualGpsMs = 2080;
constexpr qsizetype ReceiveBytes = 4 * 1024 * 1024;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall and processor time of one call.
struct Timing
{
    double wallSeconds;
    double cpuSeconds;
};

template <typename F> Timing timed(F &&run)
{
    QElapsedTimer wall;
    const double cpuBefore = cpuSeconds();
    wall.start();
    run();
    return {double(wall.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore};
}

void click(MainWindow &window, const char *name)
{
    window.findChild<QAbstractButton *>(QLatin1String(name))->click();
}

class Simulator
{
public:
    bool start(const QString &settingsPath, const QStringList &options)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/norvo-sim"),
                        QStringList{"--portmap", settingsPath, "--com", QString::number(SimPort)} +
                            options);
        if (!m_process.waitForStarted(5000))
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000))
                return false;
        }
        return true;
    }
    ~Simulator()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }

private:
    QProcess m_process;
};

// Every port but the simulator's points nowhere, so the figures do not depend on this machine's
// own serial ports.
QString isolatedSettings(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    IniFile settings(path);
    for (int n = 1; n <= 16; ++n)
        settings.write(QStringLiteral("PortMap"), QStringLiteral("COM%1").arg(n),
                       QStringLiteral("/nonexistent/tty%1").arg(n));
    return path;
}

void startup(const QTemporaryDir &dir)
{
    // The built-in map, as a user has it: sixteen real device paths tried.
    const QString settings = dir.filePath(QStringLiteral("startup.ini"));
    QList<double> ms;
    for (int run = 0; run < StartupRuns; ++run) {
        QElapsedTimer wall;
        wall.start();
        MainWindow window(settings);
        window.show();
        while (!window.windowHandle() || !window.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            10);
        QCoreApplication::processEvents();
        ms.append(double(wall.nsecsElapsed()) / 1e6);
    }
    std::printf("start-up to window shown, ports 1-16 scanned: median %.1f ms of %d runs "
                "(goal <= 250 ms)\n",
                median(ms), StartupRuns);
}

// Every opening of the port chooser's list scans the ports again. The built-in map, as a user has
// it with nothing plugged in: sixteen real device paths tried, the machine's own ports among them.
void portList(const QTemporaryDir &dir)
{
    MainWindow window(dir.filePath(QStringLiteral("portlist.ini")));
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    auto *chooser = window.findChild<QComboBox *>(QStringLiteral("CmbCommPort"));
    // The offscreen platform says at every list it shows that it can neither raise it nor grab
    // the keyboard for it.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QList<double> ms;
    for (int run = 0; run < ListOpenings; ++run) {
        QElapsedTimer wall;
        wall.start();
        chooser->showPopup();
        QCoreApplication::processEvents();
        ms.append(double(wall.nsecsElapsed()) / 1e6);
        chooser->hidePopup();
        QCoreApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    std::printf("port list opened, ports 1-16 scanned again: median %.1f ms of %d openings, "
                "%d ports listed (goal < 50 ms)\n",
                median(ms), ListOpenings, int(chooser->count()));
}

void writes(const QTemporaryDir &dir)
{
    const QString settings = isolatedSettings(dir, QStringLiteral("write.ini"));
    Simulator sim;
    if (!sim.start(settings, {})) {
        std::printf("write: the simulator did not start\n");
        return;
    }
    for (const bool virtualGps : {false, true}) {
        const int pausesMs = virtualGps ? PausesWithVirtualGpsMs : PausesMs;
        QList<double> ratios;
        QList<double> cpuRatios;
        QList<double> walls;
        QList<double> cpus;
        for (int run = 0; run < WriteRuns; ++run) {
            MainWindow window(settings);
            window.findChild<QComboBox *>(QStringLiteral("CmbCommPort"))
                ->setEditText(QStringLiteral("COM%1").arg(SimPort));
            click(window, "Command0");
            window.findChild<QCheckBox *>(QStringLiteral("Check6"))->setChecked(virtualGps);
            const Timing t = timed([&] { click(window, "Command2"); });
            if (!window.status().contains(QStringLiteral("Write successful"))) {
                std::printf("write failed: %s\n", qPrintable(window.status()));
                return;
            }
            walls.append(t.wallSeconds * 1000);
            cpus.append(t.cpuSeconds * 1000);
            ratios.append(t.wallSeconds * 1000 / pausesMs);
            cpuRatios.append(t.cpuSeconds / t.wallSeconds);
        }
        std::printf("write%s: wall %.1f ms for %d ms of pauses, ratio %.4f (goal <= 1.02); "
                    "CPU %.1f ms, CPU/wall %.4f (goal <= 0.01); median of %d\n",
                    virtualGps ? " with virtual GPS" : "", median(walls), pausesMs, median(ratios),
                    median(cpus), median(cpuRatios), WriteRuns);
    }
}

void read(const QTemporaryDir &dir)
{
    const QString settings = isolatedSettings(dir, QStringLiteral("read.ini"));
    Simulator sim;
    if (!sim.start(settings, {"--answer-from", "3"})) {
        std::printf("read: the simulator did not start\n");
        return;
    }
    MainWindow window(settings);
    window.findChild<QComboBox *>(QStringLiteral("CmbCommPort"))
        ->setEditText(QStringLiteral("COM%1").arg(SimPort));
    const Timing t = timed([&] { click(window, "Command1"); });
    std::printf("read (answered on the 3rd try): wall %.1f ms, CPU %.1f ms, CPU/wall %.4f "
                "(goal <= 0.01)%s\n",
                t.wallSeconds * 1000, t.cpuSeconds * 1000, t.cpuSeconds / t.wallSeconds,
                window.status().contains(QStringLiteral("Read successfully")) ? ""
                                                                              : " READ FAILED");
}

void receivePath()
{
    PtyEnds pty;
    if (!pty.open()) {
        std::printf("receive path: no pseudo-terminal (%s)\n", qPrintable(pty.errorString()));
        return;
    }
    // The serial control, the receive path and the real window's controls, as in a read.
    SerialControl port;
    port.setDeviceResolver([&](int) { return pty.path(); });
    if (!port.open()) {
        std::printf("receive path: port did not open\n");
        return;
    }
    QWidget form;
    Ui::MainWindow ui;
    ui.setupUi(&form);
    WindowFields fields(form);
    ReceivePath path;

    // A whole report, as the tracker sends it after "@DISP".
    const QByteArray report = "00 NORVO 1.0\r\n01 BG7XYZ9\r\n02 4\r\n03 1\r\n04 1\r\n05 2\r\n"
                              "06 >/\r\n07 1\r\n08 0015\r\n09 NORVO\r\n10 144.640MHz\r\n12 0\r\n"
                              "13 1\r\n14 0PP\r\n15 0!3035.00N/11417.00ErPHG1010\r\n"
                              "16 144.6400\r\n17 1\r\n";
    QByteArray stream;
    while (stream.size() < ReceiveBytes)
        stream += report;

    qsizetype taken = 0;
    int events = 0;
    QObject::connect(&port, &SerialControl::commEvent, &form, [&](int) {
        const QByteArray bytes = port.takeInput();
        path.OnSerialEvent(bytes, fields);
        taken += bytes.size();
        ++events;
    });
    QElapsedTimer wall;
    wall.start();
    std::thread writer([&] {
        for (qsizetype at = 0; at < stream.size();) {
            const ssize_t n =
                ::write(pty.master(), stream.constData() + at, size_t(stream.size() - at));
            if (n <= 0)
                break;
            at += n;
        }
    });
    while (taken < stream.size())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    writer.join();
    port.close();
    std::printf("receive path with decoding: %.2f MB/s over %lld bytes of report lines in %d "
                "data events (goal >= 1 MB/s)\n",
                double(stream.size()) / seconds / 1e6, static_cast<long long>(stream.size()),
                events);
}

// norvo-cli as a shell runs it, against a tracker played here on a pseudo-terminal, so that the
// first byte's arrival and the process's start are read on one clock.
void cliWrite(const QTemporaryDir &dir)
{
    PtyEnds pty;
    if (!pty.open(O_NONBLOCK)) {
        std::printf("norvo-cli write: no pseudo-terminal (%s)\n", qPrintable(pty.errorString()));
        return;
    }
    const QString settings = isolatedSettings(dir, QStringLiteral("cli.ini"));
    IniFile(settings).write(QStringLiteral("PortMap"), QStringLiteral("COM%1").arg(SimPort),
                            pty.path());
    FieldValues factory;
    loadFactoryDefaults(factory);
    Profile profile;
    profile.readFields(factory);
    const QString file = dir.filePath(QStringLiteral("factory.norvo"));
    if (!profile.save(file, QStringLiteral("norvo-bench"), nullptr)) {
        std::printf("norvo-cli write: cannot write %s\n", qPrintable(file));
        return;
    }

    QList<double> walls, ratios, firstBytes, writeRatios;
    for (int run = 0; run < WriteRuns; ++run) {
        QElapsedTimer clock;
        qint64 firstByteNs = -1;
        QSocketNotifier notifier(pty.master(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            char buffer[4096];
            while (::read(pty.master(), buffer, sizeof buffer) > 0) {
                if (firstByteNs < 0) {
                    firstByteNs = clock.nsecsElapsed();
                    [[maybe_unused]] auto n = ::write(pty.master(), "OK\r\n", 4);
                }
            }
        });
        QProcess cli;
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clock.start();
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/norvo-cli"),
                  {QStringLiteral("write"), file, QStringLiteral("--port"),
                   QStringLiteral("COM%1").arg(SimPort), QStringLiteral("--settings"), settings});
        while (cli.state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        const double wallMs = double(clock.nsecsElapsed()) / 1e6;
        if (cli.exitCode() != 0 || firstByteNs < 0) {
            std::printf("norvo-cli write failed with status %d\n", cli.exitCode());
            return;
        }
        const double firstMs = double(firstByteNs) / 1e6;
        walls.append(wallMs);
        ratios.append(wallMs / PausesMs);
        firstBytes.append(firstMs);
        writeRatios.append((wallMs - firstMs) / PausesMs);
    }
    std::printf("norvo-cli write: wall %.1f ms from process start to exit for %d ms of pauses, "
                "ratio %.4f (goal <= 1.02); start-up to first byte sent %.1f ms; first byte to "
                "exit ratio %.4f; median of %d\n",
                median(walls), PausesMs, median(ratios), median(firstBytes), median(writeRatios),
                WriteRuns);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Names given on the command line pick parts: startup, portlist, write, read, receive, cli.
    const QStringList wanted = QCoreApplication::arguments().mid(1);
    const auto runs = [&](const char *name) {
        return wanted.isEmpty() || wanted.contains(QLatin1String(name));
    };
    QTemporaryDir dir;
    if (runs("startup"))
        startup(dir);
    if (runs("portlist"))
        portList(dir);
    if (runs("write"))
        writes(dir);
    if (runs("read"))
        read(dir);
    if (runs("receive"))
        receivePath();
    if (runs("cli"))
        cliWrite(dir);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (maximum resident size): %.1f MB\n", double(usage.ru_maxrss) / 1024);
    return 0;
}
