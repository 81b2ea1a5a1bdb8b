// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-bench-launch: the program's start-up as a user sees it. Launched in turn on a private Xvfb
// with the window's form alone (norvo-form-window: the form as uic builds it, none of the
// program's work) and an empty Qt window of the same size and title (norvo-bare-window), each is
// timed from its launch to its top-level window being mapped and to the first drawing into it
// (X DAMAGE). The medians and their ratios are printed; the goal is the program's first paint
// within 1.05 x the form alone's.
//
// The program runs from a copy in a fresh directory, so it finds no settings file: it scans
// COM1-COM16 through the built-in port map, as on a first start. Arguments name other builds of
// the program to measure instead of the one beside this benchmark; several are launched in turn
// with the two yardsticks, so that a before and an after meet the same load of the machine.
// "--runs N" sets the number of counted launches of each (default 15).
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
#include <xcb/damage.h>
#include <xcb/xcb.h>

extern char **environ;

namespace {

constexpr int DefaultRuns = 15;
constexpr int TimeoutMs = 20000;
constexpr std::string_view Title = "Norvo CONFIG";

using Clock = std::chrono::steady_clock;

// The number of the damage extension's first event on this server.
uint8_t damageEvent = 0;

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

struct Times
{
    double map;   // launch to the top-level window mapped
    double paint; // launch to the first drawing into it
};

// The times from the launch of a program to the mapping of its top-level window and to the first
// drawing into it; nothing when no window with the expected title appeared or nothing was drawn.
// Drawing is watched on the root window, which sees what is drawn into any window on it: this
// server runs one client at a time, and each launch watches through a fresh damage object, so
// what the server redrew after the previous window went away does not count.
std::optional<Times> launch(xcb_connection_t *x, xcb_window_t root, const std::string &program,
                            char *env[])
{
    const xcb_damage_damage_t damage = xcb_generate_id(x);
    xcb_damage_create(x, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(x);
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn({program}, env);
    if (pid < 0)
        return {};
    const Clock::time_point deadline = start + std::chrono::milliseconds(TimeoutMs);
    xcb_window_t window = XCB_NONE;
    std::optional<double> map, paint;
    while (!map || !paint) {
        xcb_generic_event_t *event = nextEvent(x, deadline);
        if (!event)
            break;
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && !map) {
            const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (!mapped->override_redirect) {
                map = msSince(start);
                window = mapped->window;
            }
        } else if (type == damageEvent + XCB_DAMAGE_NOTIFY && map && !paint) {
            // Nothing is drawn into a window before it is mapped.
            const auto *drawn = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            if (drawn->damage == damage)
                paint = msSince(start);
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
    xcb_damage_destroy(x, damage);
    if (!named || !paint)
        return {};
    return Times{*map, *paint};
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
    int runs = DefaultRuns;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sources.emplace_back(argv[i]);
    }
    const bool named = !sources.empty();
    if (sources.empty())
        sources.push_back(here / "norvo-config");
    // Each in a folder of its own, where the program finds no settings file. The two yardsticks
    // come first.
    struct Launched
    {
        std::string label;
        std::string path;
        std::vector<Times> times;
    };
    std::vector<Launched> launched{{"empty window", here / "norvo-bare-window", {}},
                                   {"form alone", here / "norvo-form-window", {}}};
    for (const std::string &source : sources)
        launched.push_back({named ? source : "norvo-config", source, {}});
    std::error_code error;
    for (size_t i = 0; i < launched.size() && !error; ++i) {
        const fs::path folder = work / std::to_string(i);
        fs::create_directory(folder, error);
        const fs::path copy = folder / (i == 0   ? "norvo-bare-window"
                                        : i == 1 ? "norvo-form-window"
                                                 : "norvo-config");
        if (!error)
            fs::copy_file(launched[i].path, copy, error);
        launched[i].path = copy;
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
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(x, &xcb_damage_id);
    if (!extension || !extension->present) {
        std::printf("start-up on X: the X server has no DAMAGE extension\n");
        xcb_disconnect(x);
        stop(server);
        fs::remove_all(work);
        return 1;
    }
    damageEvent = extension->first_event;
    // The extension answers nothing before its version has been asked.
    std::free(xcb_damage_query_version_reply(
        x, xcb_damage_query_version(x, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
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

    // A first launch of each fills the caches; it is not counted. Each round starts with the next
    // one of them, so that none always follows the same other.
    const std::string *missing = nullptr;
    for (int run = -1; run < runs && !missing; ++run) {
        for (size_t k = 0; k < launched.size() && !missing; ++k) {
            Launched &one = launched[(k + size_t(std::max(run, 0))) % launched.size()];
            const std::optional<Times> t = launch(x, root, one.path, env.data());
            if (!t)
                missing = &one.label;
            else if (run >= 0)
                one.times.push_back(*t);
        }
    }
    xcb_disconnect(x);
    stop(server);
    fs::remove_all(work);
    if (missing) {
        std::printf("start-up on X: %s: no window titled \"%s\" mapped and drawn into within "
                    "%d s\n",
                    missing->c_str(), Title.data(), TimeoutMs / 1000);
        return 1;
    }
    const auto medianOf = [](const Launched &one, double Times::*what) {
        std::vector<double> values;
        for (const Times &t : one.times)
            values.push_back(t.*what);
        return median(values);
    };
    // The ratio of two medians, and beside it the median of the ratios of launches in the same
    // round, which a machine whose load changes over the run shifts less.
    const auto ratios = [&](const Launched &one, const Launched &against) {
        std::vector<double> paired;
        for (size_t r = 0; r < one.times.size(); ++r)
            paired.push_back(one.times[r].paint / against.times[r].paint);
        char text[64];
        std::snprintf(text, sizeof text, "%.2f (paired %.2f)",
                      medianOf(one, &Times::paint) / medianOf(against, &Times::paint),
                      median(paired));
        return std::string(text);
    };
    std::printf("start-up on X, launch to window mapped and to first paint, median of %d launches "
                "each, in turn (the program scans ports 1-16):\n",
                runs);
    const Launched &empty = launched[0];
    const Launched &form = launched[1];
    for (const Launched &one : launched) {
        std::printf("  %-22s mapped %6.1f ms, first paint %6.1f ms", one.label.c_str(),
                    medianOf(one, &Times::map), medianOf(one, &Times::paint));
        if (&one != &empty)
            std::printf(", paint %s x empty window", ratios(one, empty).c_str());
        if (&one != &empty && &one != &form)
            std::printf(", %s x form alone (goal <= 1.05)", ratios(one, form).c_str());
        std::printf("\n");
    }
    return 0;
}
