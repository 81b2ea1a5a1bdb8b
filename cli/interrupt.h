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

// Enter on standard input, seen by the event loop as Ctrl+C is. Standard input that ends, or
// cannot be watched, never presses it.
class EnterWatch : public QObject
{
    Q_OBJECT
public:
    EnterWatch();
    ~EnterWatch() override;

    // How many times Enter has been pressed so far.
    int presses() const { return m_presses; }

signals:
    void pressed();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_presses = 0;
};
