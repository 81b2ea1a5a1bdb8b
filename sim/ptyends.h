// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Both ends of a pseudo-terminal standing in for a serial cable: whoever plays the device reads
// and writes the master; the program under test opens path() as its serial port. The terminal
// end is raw (bytes pass unchanged) and held open here, so that the program closing its port
// does not hang up the line and what it sent stays readable.
class PtyEnds
{
public:
    PtyEnds() = default;
    PtyEnds(const PtyEnds &) = delete;
    PtyEnds &operator=(const PtyEnds &) = delete;
    ~PtyEnds() { close(); }

    // masterFlags are added to O_RDWR | O_NOCTTY (O_NONBLOCK for an event-driven far end).
    // False with errorString() set when no pseudo-terminal could be set up.
    bool open(int masterFlags = 0);
    // Closes both ends: whoever has the terminal open sees the line drop.
    void close();
    void closeMaster();

    int master() const { return m_master; }
    int terminal() const { return m_terminal; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

private:
    bool failWith(const char *what);

    int m_master = -1;
    int m_terminal = -1;
    QString m_path;
    QString m_error;
};
