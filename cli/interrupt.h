// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QObject>

// Ctrl+C, and a request to end (SIGTERM on Unix; the console window closing on Windows), seen by
// the event loop: the system's handler only passes it on, and the loop, which keeps running inside
// every pause of a read or a write, turns it into interrupted(). So whatever runs stops at its
// next pause and closes the port itself. interrupt_unix.cpp and interrupt_windows.cpp catch it.
class InterruptWatch : public QObject
{
    Q_OBJECT
public:
    InterruptWatch();
    ~InterruptWatch() override;

    // False when the requests could not be caught; they then end the program at once.
    bool isWatching() const { return m_watching; }
    bool wasInterrupted() const { return m_interrupted; }

signals:
    void interrupted();

private slots:
    // On the event loop's thread.
    void notice();

private:
    std::unique_ptr<QObject> m_source; // what carries the request into the event loop, if any
    bool m_watching = false;
    bool m_interrupted = false;
};

// Enter on standard input, seen by the event loop as Ctrl+C is. Only a terminal is watched: a
// script's standard input (a file, a pipe) is never read, so what follows in it stays for the
// script. Standard input that ends, or cannot be watched (a Windows console), never presses it.
class EnterWatch : public QObject
{
    Q_OBJECT
public:
    // wanted: false makes a watch that never presses.
    explicit EnterWatch(bool wanted);
    ~EnterWatch() override;

    // How many times Enter has been pressed so far.
    int presses() const { return m_presses; }

signals:
    void pressed();

private:
    std::unique_ptr<QObject> m_source; // what watches standard input, if anything
    int m_presses = 0;
};
