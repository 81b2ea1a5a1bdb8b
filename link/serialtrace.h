// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <memory>
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

class QFile;

// A record of everything that passed over the serial line, for whoever helps a user whose tracker
// does not answer: what made it (the program and its version, the command line or the window,
// the system), then every byte sent and received and every event of the port, a line each, with
// the milliseconds since the port was opened, or since the open was tried. Readable by a person
// and by grep:
//
//   # Norvo CONFIG serial trace: ms since the port was opened or tried, event, bytes as text, hex
//   # Norvo CONFIG 1.0, run as: norvo-cli read --port COM3 --trace read.trace
//   # system: Debian GNU/Linux 12 (bookworm)
//          0 open    COM3 (/dev/ttyUSB2) 9600,n,8,1, flow control 0, at 2026-12-17 03:30:22 UTC
//        201 send    "@SETUP" [40 53 45 54 55 50]
//        214 recv    "SETUP\r\n" [53 45 54 55 50 0d 0a]
//       1730 close   COM3 (/dev/ttyUSB2)
//          0 fail    COM4 (/dev/ttyUSB3): no such device
//
// Events: open, fail (an open that failed, or the port failing while open, and why), send, recv,
// drop (received bytes thrown away unread), close, note (where the program is: the tracker a run
// of several has come to). A send the line did not take whole is
// "send!". Bytes show as text with \r, \n, \t, \", \\ and \xNN for every other byte outside
// printable ASCII, then in hex.
//
// Recording never changes what is sent or when: it only appends a line after the fact.
class SerialTrace
{
public:
    // What the trace keeps in memory: the newest lines up to this many bytes.
    static constexpr qsizetype DefaultMemoryLimit = 1024 * 1024;

    explicit SerialTrace(qsizetype memoryLimit = DefaultMemoryLimit);
    ~SerialTrace();
    SerialTrace(const SerialTrace &) = delete;
    SerialTrace &operator=(const SerialTrace &) = delete;

    // What made the trace, for its header: the program and its version, and how it was run (the
    // command line, or the window). Given before writeTo.
    void setOrigin(const QString &program, const QString &runAs);

    // Also writes every line to the file as it is made, the whole trace and not only the newest
    // part. False, with the reason, when the file cannot be created.
    bool writeTo(const QString &path, QString *error);

    // port: the port as messages name it, "COM3 (/dev/ttyUSB2)". The clock starts at every
    // attempt to open, and again once the port is open.
    void opening();
    void opened(const QString &port, const QString &settings, int flowControl);
    void failed(const QString &port, const QString &reason);
    // Milliseconds since the port was opened (or last tried), for a send stamped when it began.
    qint64 elapsed() const;
    void sent(const QByteArray &bytes, bool whole, qint64 atMs);
    void received(const QByteArray &bytes);
    void dropped(const QByteArray &bytes);
    void closed(const QString &port);
    void note(const QString &text);

    // The kept lines, after the header and a note of how many older lines no longer fit.
    QByteArray text() const;
    bool save(const QString &path, QString *error) const;

    // Bytes as the trace shows them: text with escapes, and hex digits in pairs.
    static QString escaped(const QByteArray &bytes);
    static QString hex(const QByteArray &bytes);

private:
    QByteArray header() const;
    void add(const char *event, const QString &detail, qint64 atMs = -1);

    qsizetype m_memoryLimit;
    QString m_program;
    QString m_runAs;
    QElapsedTimer m_sinceOpen;
    std::deque<QByteArray> m_lines;
    qsizetype m_keptBytes = 0;
    qint64 m_droppedLines = 0;
    std::unique_ptr<QFile> m_file;
};
