// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/ptyends.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The tracker's end of a pseudo-terminal. The program under test opens the terminal end by its
// path as if it were a serial port.
class PseudoTerminal : public QObject
{
    Q_OBJECT
public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    // False with errorString() set when no pseudo-terminal could be set up.
    bool open();
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // Queues the bytes; they go out as fast as the terminal end takes them.
    void send(const QByteArray &bytes);
    // Closes both ends, so that whoever has the terminal open sees the line drop.
    void hangUp();
    // Takes in everything written to the terminal end so far, as the read notifier would, until
    // nothing more has arrived for quietMs.
    void readArrived(int quietMs);

signals:
    void received(const QByteArray &bytes);
    // The master failed or the line is gone; nothing more will be received.
    void closed(const QString &reason);

private:
    // False when nothing was there to read.
    bool readAvailable();
    void writePending();

    // The terminal end is kept open by the simulator itself: without it the master would see a
    // hang-up each time the program closes its port, and the next open would find a dead line.
    PtyEnds m_ends;
    int m_master = -1;
    QString m_path;
    QString m_error;
    QByteArray m_outgoing;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
};
