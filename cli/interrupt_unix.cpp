// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/interrupt.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Turns signals and Enter into Qt signals on the event loop. A signal handler is given no object,
// so the pipe is global: onSignal() writes to its second end, and a notifier on the first calls
// notice(). EnterWatch works apart from this, reading standard input through its own notifier.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // write() is among the calls POSIX allows in a signal handler. A failure on a full pipe loses
    // nothing, since the bytes already there wake the loop.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

} // namespace

// The signal handler only writes a byte to a pipe, which the event loop watches.
InterruptWatch::InterruptWatch()
{
    if (::pipe(signalPipe) != 0)
        return;
    for (int fd : signalPipe)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Without this the draining loop in notice() would block once the pipe is empty.
    fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    // Keeps the handler from blocking the program when the pipe is full.
    fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0)
        return;
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &InterruptWatch::notice);
    m_source = std::move(notifier);
    m_watching = true;
}

InterruptWatch::~InterruptWatch()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

void InterruptWatch::notice()
{
    char bytes[16];
    // Empties the pipe, or the notifier would fire again; signals that arrived together give one
    // interrupted().
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    m_interrupted = true;
    emit interrupted();
}

EnterWatch::EnterWatch(bool wanted)
{
    if (!wanted || !::isatty(STDIN_FILENO))
        return;
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read);
    m_source.reset(notifier);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            // At end of input the descriptor stays readable, so the notifier would fire without
            // end if left enabled.
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                notifier->setEnabled(false);
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] == '\n') {
                ++m_presses;
                emit pressed();
            }
        }
    });
}

EnterWatch::~EnterWatch() = default;
