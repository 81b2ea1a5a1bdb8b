// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-bench-launch: the program's start-up as a user sees it, from the launch to its window
// being mapped by a real X server, held against an empty Qt window of the same size and title
// (norvo-bare-window). Both are launched in turn on a private Xvfb; the medians and their ratio
// are printed (goal: ratio <= 1.3).
//
// The program runs from a copy in a fresh directory, so it finds no settings file: it scans
// COM1-COM16 through the built-in port map, as on a first start. Arguments name other builds of
// the program to measure instead of the one beside this benchmark; several are launched in turn
// with the bare window, so that a before and an after meet the same load of the machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char **environ;

namespace {

constexpr int Runs = 7;
constexpr int TimeoutMs = 20000;
constexpr std::string_view Title = "Norvo CONFIG";

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Starts a program with its standard streams on /dev/null; extraFd, when given, becomes its
// descriptor 3.
pid_t spawn(const std::vector<std::string> &args, char *const env[], int extraFd = -1)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// A private X server; its display number, or nothing when it did not come up.
std::optional<int> startXvfb(pid_t &pid)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    pid = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                environ, fds[1]);
    close(fds[1]);
    std::string text;
    pollfd readable{fds[0], POLLIN, 0};
    char buffer[16];
    while (pid > 0 && text.find('\n') == std::string::npos && poll(&readable, 1, 10000) > 0) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    close(fds[0]);
    if (text.find('\n') == std::string::npos)
        return {};
    return std::atoi(text.c_str());
}

// The next event, or nothing when none comes before the deadline.
xcb_generic_event_t *nextEvent(xcb_connection_t *x, Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(x))
            return event;
        if (xcb_connection_has_error(x))
            return nullptr;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd readable{xcb_get_file_descriptor(x), POLLIN, 0};
        poll(&readable, 1, int(left));
    }
}

std::string windowName(xcb_connection_t *x, xcb_window_t window)
{
    const auto cookie =
        xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(x, cookie, nullptr);
    if (!reply)
        return {};
    const std::string name(static_cast<const char *>(xcb_get_property_value(reply)),
                           size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
}

// Milliseconds from the launch of a program to the mapping of its top-level window; nothing when
// no window with the expected title appeared.
std::optional<double> launchToMap(xcb_connection_t *x, const std::string &program, char *env[])
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn({program}, env);
    if (pid < 0)
        return {};
    const Clock::time_point deadline = start + std::chrono::milliseconds(TimeoutMs);
    xcb_window_t window = XCB_NONE;
    double ms = 0;
    while (window == XCB_NONE) {
        xcb_generic_event_t *event = nextEvent(x, deadline);
        if (!event)
            break;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (!map->override_redirect) {
                ms = msSince(start);
                window = map->window;
            }
        }
        std::free(event);
    }
    const bool named = window != XCB_NONE && windowName(x, window).starts_with(Title);
    stop(pid);
    // The next launch starts on an empty screen.
    while (window != XCB_NONE) {
        xcb_generic_event_t *event = nextEvent(x, Clock::now() + std::chrono::seconds(5));
        if (!event)
            break;
        const bool gone = (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                          reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window == window;
        std::free(event);
        if (gone)
            break;
    }
    if (!named)
        return {};
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    namespace fs = std::filesystem;
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    char pattern[] = "/tmp/norvo-launch-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror(argv[0]);
        return 1;
    }
    const fs::path work = pattern;
    // Each build in a folder of its own, where it finds no settings file.
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i)
        sources.emplace_back(argv[i]);
    if (sources.empty())
        sources.push_back(here / "norvo-config");
    std::vector<std::string> programs;
    const std::string bare = work / "norvo-bare-window";
    std::error_code error;
    fs::copy_file(here / "norvo-bare-window", bare, error);
    for (size_t i = 0; i < sources.size() && !error; ++i) {
        const fs::path folder = work / std::to_string(i);
        fs::create_directory(folder, error);
        programs.push_back(folder / "norvo-config");
        if (!error)
            fs::copy_file(sources[i], programs.back(), error);
    }
    if (error) {
        std::printf("start-up on X: %s\n", error.message().c_str());
        fs::remove_all(work);
        return 1;
    }

    pid_t server = -1;
    const std::optional<int> display = startXvfb(server);
    xcb_connection_t *x = nullptr;
    int screenNumber = 0;
    if (display)
        x = xcb_connect((":" + std::to_string(*display)).c_str(), &screenNumber);
    if (!x || xcb_connection_has_error(x)) {
        std::printf("start-up on X: no X server (Debian: xvfb)\n");
        if (server > 0)
            stop(server);
        fs::remove_all(work);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    // The children draw on the private server with the platform plugin a user gets.
    std::vector<std::string> variables;
    for (char **v = environ; *v; ++v) {
        const std::string_view entry = *v;
        if (!entry.starts_with("DISPLAY=") && !entry.starts_with("QT_QPA_PLATFORM=") &&
            !entry.starts_with("WAYLAND_DISPLAY="))
            variables.emplace_back(entry);
    }
    variables.push_back("DISPLAY=:" + std::to_string(*display));
    std::vector<char *> env;
    for (std::string &v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);

    // A first launch of each fills the caches; it is not counted.
    std::vector<std::vector<double>> programMs(programs.size());
    std::vector<double> bareMs;
    bool failed = false;
    for (int run = -1; run < Runs && !failed; ++run) {
        const auto b = launchToMap(x, bare, env.data());
        failed = !b;
        if (run >= 0 && b)
            bareMs.push_back(*b);
        for (size_t i = 0; i < programs.size() && !failed; ++i) {
            const auto p = launchToMap(x, programs[i], env.data());
            failed = !p;
            if (run >= 0 && p)
                programMs[i].push_back(*p);
        }
    }
    xcb_disconnect(x);
    stop(server);
    fs::remove_all(work);
    if (failed) {
        std::printf("start-up on X: a window titled \"%s\" was not mapped within %d s\n",
                    Title.data(), TimeoutMs / 1000);
        return 1;
    }
    const double b = median(bareMs);
    for (size_t i = 0; i < programs.size(); ++i) {
        const double p = median(programMs[i]);
        std::printf("start-up to window mapped on X, ports 1-16 scanned: %s median %.1f ms, "
                    "bare Qt window median %.1f ms, ratio %.2f (goal <= 1.3); %d runs each, in "
                    "turn\n",
                    argc > 1 ? sources[i].c_str() : "norvo-config", p, b, p / b, Runs);
    }
    return 0;
}
