// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QObject>

class QSocketNotifier;

// Ctrl+C (SIGINT) and SIGTERM, seen by the event loop: the signal handler only writes a byte to
// a pipe, and the loop, which keeps running inside every pause of a read or a write, turns it
// into interrupted(). So whatever runs stops at its next pause and closes the port itself.
class InterruptWatch : public QObject
{
    Q_OBJECT
public:
    InterruptWatch();
    ~InterruptWatch() override;

    // False when the signals could not be caught; they then end the program at once.
    bool isWatching() const { return m_notifier != nullptr; }
    bool wasInterrupted() const { return m_interrupted; }

signals:
    void interrupted();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_interrupted = false;
};
