// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serialtrace.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {

// Keeps a timed log of what happens on a serial port, one text line per event. The event methods
// format their details and pass them to add(), which stamps the line, writes it to the live file
// if writeTo() has opened one, and keeps it in a memory queue trimmed from the oldest end. text()
// and save() read that queue, so they may hold less than the live file. Times count from the
// latest opening() or opened().
const QByteArray Header = "# Norvo CONFIG serial trace: ms since the port was opened or tried, "
                          "event, bytes as text, hex\n";

QString flowControlText(int mode)
{
    switch (mode) {
    case 0:
        return u"none"_s;
    case 1:
        return u"XON/XOFF"_s;
    default:
        return u"RTS/CTS"_s;
    }
}

QString bytesText(const QByteArray &bytes)
{
    return u"\""_s + SerialTrace::escaped(bytes) + u"\" ["_s + SerialTrace::hex(bytes) + u"]"_s;
}

} // namespace

SerialTrace::SerialTrace(qsizetype memoryLimit) : m_memoryLimit(memoryLimit) {}

SerialTrace::~SerialTrace() = default;

// Call this before writeTo() if the live file is to carry it, as that header is written once;
// text() builds its header afresh each time.
void SerialTrace::setOrigin(const QString &program, const QString &runAs)
{
    m_program = program;
    m_runAs = runAs;
}

// The system is looked up only when a header is made: the window makes one only when the trace
// is saved.
QByteArray SerialTrace::header() const
{
    QByteArray text = Header;
    if (!m_program.isEmpty())
        text += "# " + m_program.toUtf8() + ", run as: " + m_runAs.toUtf8() + '\n';
    text += "# system: " + QSysInfo::prettyProductName().toUtf8() + '\n';
    return text;
}

// The new file replaces m_file only once its header is written, so a failure leaves the current
// one in use. Lines already in memory are not copied into it.
bool SerialTrace::writeTo(const QString &path, QString *error)
{
    auto file = std::make_unique<QFile>(path);
    const QByteArray start = header();
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file->write(start) != start.size() || !file->flush()) {
        if (error)
            *error = file->errorString();
        return false;
    }
    m_file = std::move(file);
    return true;
}

QString SerialTrace::escaped(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // Unsigned, so that a byte such as 0xe9 becomes \xe9 rather than a negative number.
        const auto c = static_cast<unsigned char>(byte);
        switch (c) {
        case '\r':
            text += u"\\r"_s;
            break;
        case '\n':
            text += u"\\n"_s;
            break;
        case '\t':
            text += u"\\t"_s;
            break;
        case '"':
            text += u"\\\""_s;
            break;
        // Doubled, so that a backslash in the data can't be mistaken for the start of an escape.
        case '\\':
            text += u"\\\\"_s;
            break;
        default:
            if (c >= 0x20 && c < 0x7f)
                text += QLatin1Char(char(c));
            else
                text += u"\\x%1"_s.arg(c, 2, 16, QChar(u'0'));
        }
    }
    return text;
}

QString SerialTrace::hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

void SerialTrace::opening()
{
    m_sinceOpen.start();
}

void SerialTrace::opened(const QString &port, const QString &settings, int flowControl)
{
    // Restarts the clock that opening() started, so zero is now the successful open; a failed try
    // stays timed from its start.
    m_sinceOpen.start();
    const QString now =
        QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-dd hh:mm:ss.zzz 'UTC'"_s);
    add("open",
        u"%1 %2, flow control %3, at %4"_s.arg(port, settings, flowControlText(flowControl), now));
}

void SerialTrace::failed(const QString &port, const QString &reason)
{
    add("fail", port.isEmpty() ? reason : port + u": "_s + reason);
}

qint64 SerialTrace::elapsed() const
{
    // An elapsed timer has no meaningful reading before its first start, so such events get 0.
    return m_sinceOpen.isValid() ? m_sinceOpen.elapsed() : 0;
}

void SerialTrace::sent(const QByteArray &bytes, bool whole, qint64 atMs)
{
    add(whole ? "send" : "send!", bytesText(bytes), atMs);
}

void SerialTrace::received(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        add("recv", bytesText(bytes));
}

void SerialTrace::dropped(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        add("drop", bytesText(bytes));
}

void SerialTrace::closed(const QString &port)
{
    add("close", port);
}

void SerialTrace::note(const QString &text)
{
    add("note", text);
}

void SerialTrace::add(const char *event, const QString &detail, qint64 atMs)
{
    // A negative atMs means now. With 42 ms, "send" and the bytes 41 0d, the line is 42 padded to
    // nine columns, send padded to seven, then "A\r" [41 0d].
    const qint64 ms = atMs >= 0 ? atMs : elapsed();
    QByteArray line = QByteArray::number(ms).rightJustified(9, ' ') + ' ' +
                      QByteArray(event).leftJustified(7, ' ') + ' ' + detail.toUtf8() + '\n';
    if (m_file) {
        m_file->write(line);
        // Flushed per line, so the file is current even if the program ends abruptly.
        m_file->flush();
    }
    // Counted before the move below, which may leave the line empty.
    m_keptBytes += line.size();
    m_lines.push_back(std::move(line));
    // With a limit of 100 and lines of 40 bytes, the third makes 120 and the oldest goes, leaving
    // 80. A line longer than the limit is itself dropped.
    while (m_keptBytes > m_memoryLimit && !m_lines.empty()) {
        m_keptBytes -= m_lines.front().size();
        m_lines.pop_front();
        ++m_droppedLines;
    }
}

QByteArray SerialTrace::text() const
{
    QByteArray all = header();
    if (m_droppedLines > 0)
        all += "# " + QByteArray::number(m_droppedLines) +
               " earlier lines no longer kept: the trace keeps its newest " +
               QByteArray::number(m_memoryLimit / 1024) + " KiB\n";
    for (const QByteArray &line : m_lines)
        all += line;
    return all;
}

bool SerialTrace::save(const QString &path, QString *error) const
{
    // A QSaveFile replaces the target only at commit, so a failed save leaves an existing file as
    // it was.
    QSaveFile file(path);
    const QByteArray all = text();
    if (!file.open(QIODevice::WriteOnly) || file.write(all) != all.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
