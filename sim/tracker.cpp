// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/tracker.h"

#include "config/defaults.h"
#include "config/fields.h"
#include "config/fieldvalues.h"
#include "config/writegroups.h"

#include <array>
#include <cctype>
#include <QDebug>

namespace {

const QByteArray freeTextEnd("\0\r\n", 3);

// Far longer than any command the program sends.
constexpr qsizetype longestCommand = 1024;

const std::array<QByteArray, 19> knownStarts = {
    "@SETUP", "@DISP", "@EXIT", "@01", "@02", "@03", "@04", "@05", "@06", "@07",
    "@08",    "@09",   "@10",   "@12", "@13", "@14", "@15", "@16", "@17",
};

enum class Start
{
    Known,
    Prefix,
    None
};

// Whether the bytes begin a known command, or might once more bytes arrive.
Start classify(const QByteArray &bytes)
{
    bool prefix = false;
    for (const QByteArray &start : knownStarts) {
        if (bytes.startsWith(start))
            return Start::Known;
        if (start.startsWith(bytes))
            prefix = true;
    }
    return prefix ? Start::Prefix : Start::None;
}

QByteArray withoutFreeTextEnd(QByteArray text)
{
    if (text.endsWith(freeTextEnd))
        text.chop(freeTextEnd.size());
    return text;
}

// A value that would end or split a report line cannot be stored.
bool fitsOnOneLine(const QByteArray &value)
{
    return !value.contains('\r') && !value.contains('\n');
}

// One digit picking an entry of a list whose first entry is numbered `first`.
struct Digits
{
    int first;
    qsizetype count;

    bool accepts(const QByteArray &value) const
    {
        return value.size() == 1 && value[0] >= '0' + first && value[0] < '0' + first + count;
    }
};

const Digits switchDigits{0, 2};

// The report carries this much of the position.
const int positionLength = Fields::protocolWidth(Field::VirtualGpsPosition);

// Settings that are one digit: the list choices, numbered as the tracker numbers them, and the
// switches.
const std::map<int, Digits> digitSettings = {
    {2, {1, Fields::pttDelayItems().size()}},
    {3, {1, Fields::outputModeCaptions().size()}},
    {4, switchDigits},
    {5, {0, Fields::digiPathItems().size()}},
    {7, {1, Fields::transModeItems().size()}},
    {12, switchDigits},
    {13, switchDigits},
    {17, switchDigits},
};

} // namespace

QList<QByteArray> CommandSplitter::feed(const QByteArray &bytes)
{
    m_pending += bytes;
    return take(false);
}

QList<QByteArray> CommandSplitter::flush()
{
    return take(true);
}

bool CommandSplitter::pendingIsFreeText() const
{
    return m_freeTextNext || m_pending.startsWith("@09") || m_pending.startsWith("@10") ||
           m_pending.startsWith("@151");
}

QList<QByteArray> CommandSplitter::take(bool atGap)
{
    QList<QByteArray> commands;
    while (!m_pending.isEmpty()) {
        qsizetype end = -1;
        if (pendingIsFreeText()) {
            // Free text may hold an "@" of its own; only its terminator ends it.
            const qsizetype at = m_pending.indexOf(freeTextEnd);
            if (at >= 0)
                end = at + freeTextEnd.size();
        } else {
            for (qsizetype at = m_pending.indexOf('@', 1); at >= 0;
                 at = m_pending.indexOf('@', at + 1)) {
                const Start start = classify(m_pending.mid(at));
                if (start == Start::Known)
                    end = at;
                if (start != Start::None)
                    break;
            }
        }
        if (end < 0) {
            // A stream that never pauses must not grow the buffer without end.
            if (!atGap && m_pending.size() <= longestCommand)
                break;
            end = m_pending.size();
        }
        commands.append(m_pending.left(end));
        m_pending.remove(0, end);
        m_freeTextNext = false;
    }
    return commands;
}

TrackerModel::TrackerModel(const QByteArray &version)
{
    // A tracker fresh from the factory holds what "Load Default" would write to it.
    FieldValues factory;
    loadFactoryDefaults(factory);
    m_values[0] = version;
    m_values[15] = "0";
    setPosition(factory.text(Field::VirtualGpsPosition).toLatin1());
    class Apply : public WriteSink
    {
    public:
        explicit Apply(TrackerModel &model) : m_model(model) {}
        bool send(const QString &text) override { return m_model.apply(text.toLatin1()); }
        bool pause(int) override { return true; }

    private:
        TrackerModel &m_model;
    } apply(*this);
    runWrite(factory, apply);
}

bool TrackerModel::apply(const QByteArray &command)
{
    if (command.size() < 3 || command[0] != '@' || !std::isdigit(uchar(command[1])) ||
        !std::isdigit(uchar(command[2])))
        return false;
    const int code = command.mid(1, 2).toInt();
    const QByteArray payload =
        code == 9 || code == 10 ? withoutFreeTextEnd(command.mid(3)) : command.mid(3);

    if (const auto digits = digitSettings.find(code); digits != digitSettings.end()) {
        if (!digits->second.accepts(payload))
            return false;
        m_values[code] = payload;
        return true;
    }
    switch (code) {
    case 1:
        // The callsign takes six characters of the report line, the SSID character the
        // seventh, so a shorter callsign is filled with blanks.
        if (payload.isEmpty() || payload.size() > 7 || !fitsOnOneLine(payload))
            return false;
        m_values[1] = payload.chopped(1).leftJustified(6, ' ') + payload.right(1);
        return true;
    case 6:
        if (payload.size() != 2 ||
            !Fields::symbolTableItems().contains(QString(QLatin1Char(payload[1]))) ||
            !fitsOnOneLine(payload))
            return false;
        m_values[6] = payload;
        return true;
    case 8:
    case 9:
    case 10:
    case 16:
        if (!fitsOnOneLine(payload))
            return false;
        m_values[code] = payload;
        return true;
    case 14:
        if (payload.size() != 3 || !switchDigits.accepts(payload.left(1)) ||
            !fitsOnOneLine(payload))
            return false;
        m_values[14] = payload;
        return true;
    case 15:
        if (payload == "0") {
            m_values[15][0] = '0';
            return true;
        }
        if (!payload.startsWith('1'))
            return false;
        if (payload.size() > 1 && !setPosition(payload.mid(1)))
            return false;
        m_values[15][0] = '1';
        return true;
    default:
        return false;
    }
}

bool TrackerModel::setPosition(const QByteArray &text)
{
    const QByteArray position = withoutFreeTextEnd(text).left(positionLength);
    if (!fitsOnOneLine(position))
        return false;
    m_values[15] = m_values[15].left(1) + position;
    return true;
}

QList<QByteArray> TrackerModel::reportLines() const
{
    QList<QByteArray> lines;
    for (const auto &[code, value] : m_values)
        lines.append(QByteArray::number(code).rightJustified(2, '0') + ' ' + value);
    return lines;
}

Tracker::Tracker(const TrackerOptions &options, QObject *parent)
    : QObject(parent), m_options(options), m_model(options.version)
{
    m_quietGap.setSingleShot(true);
    m_quietGap.setTimerType(Qt::PreciseTimer);
    m_quietGap.setInterval(5);
    connect(&m_quietGap, &QTimer::timeout, this, [this] { handleAll(m_splitter.flush()); });
}

void Tracker::receive(const QByteArray &bytes)
{
    if (m_hungUp)
        return;
    m_quietGap.start();
    handleAll(m_splitter.feed(bytes));
}

void Tracker::handleAll(const QList<QByteArray> &commands)
{
    for (const QByteArray &command : commands) {
        if (m_hungUp)
            return;
        handle(command);
    }
}

QByteArray Tracker::replyLine(const QByteArray &text) const
{
    // The noise stands on a line of its own, so that the reply after it can still be read.
    return (m_options.garbage ? QByteArray("\x7f#~\xff\n") : QByteArray()) + text + "\r\n";
}

QByteArray Tracker::acknowledgement(const QByteArray &command) const
{
    switch (m_options.ack) {
    case AckMode::Each:
        return replyLine("OK");
    case AckMode::Last:
        return command.startsWith("@17") ? replyLine("OK") : QByteArray();
    case AckMode::Never:
        break;
    }
    return {};
}

bool Tracker::isRefused(const QByteArray &command) const
{
    bool isCode = false;
    const int code = command.mid(1, 2).toInt(&isCode);
    return command.startsWith('@') && isCode && m_options.refused.contains(code);
}

void Tracker::handle(const QByteArray &command)
{
    ++m_commandCount;
    QByteArray reply;
    if (m_awaitingPosition) {
        m_awaitingPosition = false;
        if (m_refusingPosition) {
            m_refusingPosition = false;
        } else if (m_model.setPosition(command)) {
            emit settingsChanged();
            reply = acknowledgement("@151");
        } else {
            qWarning().noquote() << "refused position" << command.toHex(' ');
        }
    } else if (command == "@SETUP") {
        ++m_setupCount;
        const bool answers = !(m_options.answerUntilExit && m_exited);
        if (answers && m_options.answerFrom > 0 && m_setupCount >= m_options.answerFrom) {
            if (!m_inSetupMode)
                qInfo("set-up mode entered");
            m_inSetupMode = true;
            reply = replyLine("SETUP") + QByteArray(m_options.longLine, 'X');
        }
    } else if (command == "@DISP") {
        if (!m_options.noReport) {
            for (const QByteArray &line : m_model.reportLines())
                reply += replyLine(line);
        }
    } else if (command == "@EXIT") {
        if (m_inSetupMode)
            qInfo("set-up mode left");
        m_inSetupMode = false;
        m_exited = true;
    } else if (isRefused(command)) {
        qWarning().noquote() << "refused command" << command.toHex(' ');
        if (command.startsWith("@151")) {
            // Its position still follows in a send of its own, and is refused with it.
            m_awaitingPosition = command == "@151";
            m_refusingPosition = m_awaitingPosition;
            m_splitter.expectFreeText();
        }
    } else if (m_model.apply(command)) {
        emit settingsChanged();
        if (command == "@151") {
            // The position follows in a send of its own; the setting is acknowledged then.
            m_awaitingPosition = true;
            m_splitter.expectFreeText();
        } else {
            reply = acknowledgement(command);
        }
    } else {
        qWarning().noquote() << "ignored command" << command.toHex(' ');
    }

    if (m_options.hangUpAfter > 0 && m_commandCount >= m_options.hangUpAfter) {
        // Hang up in the middle of the exchange: the last command goes unanswered.
        m_hungUp = true;
        m_quietGap.stop();
        emit hangUpRequested();
        return;
    }
    if (!reply.isEmpty())
        emit send(reply);
}
