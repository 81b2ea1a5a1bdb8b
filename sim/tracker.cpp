// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/tracker.h"

#include <algorithm>
#include <QDebug>

namespace {

// Plays the tracker's part of the conversation. Bytes pass from receive() into the splitter, which
// cuts them into commands, and handle() acts on each in order: it enters or leaves set-up mode,
// sends the report or has the model take a setting. The position after "@151" is a command without
// a code, so two states must agree on it: m_awaitingPosition in the tracker and the splitter's
// free-text flag. The quiet timer ends commands that nothing else ends, and after a hang-up
// further input is dropped.
const QByteArray freeTextEnd(Protocol::freeTextEnd, sizeof Protocol::freeTextEnd);

// Far longer than any command the program sends.
constexpr qsizetype longestCommand = 1024;

constexpr int virtualGpsCode = 15;

// The commands the tracker knows, by how they start.
const QList<QByteArray> &knownStarts()
{
    static const QList<QByteArray> starts = [] {
        QList<QByteArray> all{Protocol::setupCommand, Protocol::reportCommand,
                              Protocol::exitCommand};
        for (const Protocol::Setting &setting : Protocol::settings()) {
            if (setting.form != Protocol::Form::Version)
                all.append(Protocol::commandStart(setting.code));
        }
        return all;
    }();
    return starts;
}

// The commands whose value is free text, which only its end ends: "@151" is answered by a
// position of that kind.
const QList<QByteArray> &freeTextStarts()
{
    static const QList<QByteArray> starts = [] {
        QList<QByteArray> all;
        for (const Protocol::Setting &setting : Protocol::settings()) {
            if (setting.form == Protocol::Form::FreeText)
                all.append(Protocol::commandStart(setting.code));
            // Only the switch digit 1 brings a position, so "@150" ends like any other command.
            if (setting.form == Protocol::Form::VirtualGps)
                all.append(Protocol::commandStart(setting.code) + '1');
        }
        return all;
    }();
    return starts;
}

// Tells the splitter what to do at an "@": cut there, wait for more bytes, or pass over it as part
// of a value.
enum class Start
{
    Known,
    Prefix,
    None
};

// Whether the bytes begin a known command, or might once more bytes arrive.
Start classify(const QByteArray &bytes)
{
    // Prefix counts only when no start matches in full, so the whole list is searched first.
    // "@SETUP" is Known, "@S" is Prefix and "@X" is None.
    bool prefix = false;
    for (const QByteArray &start : knownStarts()) {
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

// The setting a command sets, when it names one; `payload` gets the command's value.
const Protocol::Setting *settingOf(const QByteArray &command, QByteArray *payload)
{
    if (command.size() < 3 || command[0] != '@')
        return nullptr;
    bool isCode = false;
    const int code = command.mid(1, 2).toInt(&isCode);
    const Protocol::Setting *setting = isCode ? Protocol::setting(code) : nullptr;
    // toInt() also reads "+5" as 5; comparing with "@05" turns such spellings down.
    if (!setting || !command.startsWith(Protocol::commandStart(code)))
        return nullptr;
    *payload = command.mid(3);
    if (setting->form == Protocol::Form::FreeText)
        *payload = withoutFreeTextEnd(*payload);
    return setting;
}

// What the line protocol asks of a setting command beyond its value's form: free text ends with
// its end, and the position follows "@151" in a send of its own.
QString wireProblem(const QByteArray &command)
{
    QByteArray payload;
    const Protocol::Setting *setting = settingOf(command, &payload);
    // No problem is reported here for an unknown command; apply() then answers "no setting
    // command".
    if (!setting)
        return {};
    if (setting->form == Protocol::Form::FreeText && !command.endsWith(freeTextEnd))
        return QStringLiteral("%1 without its end NUL CR LF").arg(QLatin1String(setting->name));
    // The switch digit alone is a payload of size 1. A position joined to "@151" makes it longer
    // and is turned down.
    if (setting->form == Protocol::Form::VirtualGps && payload.size() != 1)
        return QStringLiteral("%1: the position follows \"@151\" in a send of its own")
            .arg(QLatin1String(setting->name));
    return {};
}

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
    // The flag covers the position, which has no start of its own. "@151" itself also counts as
    // free text, so it stays pending until the quiet gap; a position arriving sooner is joined to
    // it.
    return m_freeTextNext ||
           std::any_of(freeTextStarts().cbegin(), freeTextStarts().cend(),
                       [this](const QByteArray &start) { return m_pending.startsWith(start); });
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
            // The search starts at 1 because an "@" at 0 opens the pending command itself. With
            // "@SETUP@DISP" the cut falls at 6: "@SETUP" is complete and "@DISP" waits for the
            // gap.
            for (qsizetype at = m_pending.indexOf('@', 1); at >= 0;
                 at = m_pending.indexOf('@', at + 1)) {
                const Start start = classify(m_pending.mid(at));
                if (start == Start::Known)
                    end = at;
                // A Prefix stops the search with no cut: a trailing "@1" may still grow into
                // "@15", so the bytes stay together until more arrive.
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
        // The expectation holds for one command only.
        m_freeTextNext = false;
    }
    return commands;
}

TrackerModel::TrackerModel(const QByteArray &version)
{
    for (const Protocol::Setting &setting : Protocol::settings()) {
        // Creates an entry even for a setting without a factory value; reportLines() relies on
        // that, since at() throws for a missing code.
        Protocol::Value &value = m_values[setting.code];
        if (setting.factory) {
            const QString problem = Protocol::take(setting, setting.factory, value);
            Q_ASSERT_X(problem.isEmpty(), "TrackerModel", qPrintable(problem));
        }
    }
    m_values[0].text = version;
}

QString TrackerModel::apply(const QByteArray &command)
{
    QByteArray payload;
    const Protocol::Setting *setting = settingOf(command, &payload);
    if (!setting)
        return QStringLiteral("no setting command");
    return Protocol::take(*setting, payload, m_values[setting->code]);
}

QString TrackerModel::setPosition(const QByteArray &text)
{
    if (!text.endsWith(freeTextEnd))
        return QStringLiteral("a position without its end NUL CR LF");
    // The "1" put in front gives the same payload as "@151" with its position in one command, so
    // both ways go through the same check.
    return Protocol::take(*Protocol::setting(virtualGpsCode), '1' + withoutFreeTextEnd(text),
                          m_values[virtualGpsCode]);
}

QList<QByteArray> TrackerModel::reportLines() const
{
    QList<QByteArray> lines;
    for (const Protocol::Setting &setting : Protocol::settings()) {
        lines.append(Protocol::reportLine(setting.code,
                                          Protocol::reported(setting, m_values.at(setting.code))));
    }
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
    // Restarted on every receipt, so the 5 ms count from the last bytes. It comes before feed()
    // because handling a command may hang up and stop the timer, which a later start would set
    // running again.
    m_quietGap.start();
    handleAll(m_splitter.feed(bytes));
}

void Tracker::handleAll(const QList<QByteArray> &commands)
{
    for (const QByteArray &command : commands) {
        // A hang-up can fall in the middle of a batch; the commands after it are dropped.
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
        return replyLine(Protocol::acknowledgement);
    case AckMode::Last:
        // The settings stand in code order, so back() has the highest code. Other commands get an
        // empty reply, which handle() does not send.
        return command.startsWith(Protocol::commandStart(Protocol::settings().back().code))
                   ? replyLine(Protocol::acknowledgement)
                   : QByteArray();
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

QString Tracker::takeSetting(const QByteArray &command)
{
    // The wire rules come first because apply() is more lenient: it also takes free text without
    // its end.
    const QString problem = wireProblem(command);
    return problem.isEmpty() ? m_model.apply(command) : problem;
}

void Tracker::handle(const QByteArray &command)
{
    // Ignored and refused commands and positions count too. With hangUpAfter at 3, the third
    // command still takes effect but its reply is dropped.
    ++m_commandCount;
    QByteArray reply;
    const QByteArray positionFollows = Protocol::commandStart(virtualGpsCode) + '1';
    // Tested before all else, since a position is free text and might read like a command. The
    // flag is cleared whatever the outcome, so a bad position does not swallow the command after
    // it.
    if (m_awaitingPosition) {
        m_awaitingPosition = false;
        if (m_refusingPosition) {
            m_refusingPosition = false;
        } else if (const QString problem = m_model.setPosition(command); problem.isEmpty()) {
            emit settingsChanged();
            // The position has no code, so the acknowledgement mode is judged by "@151" instead.
            reply = acknowledgement(positionFollows);
        } else {
            qWarning().noquote() << "ignored position" << command.toHex(' ') << "-" << problem;
        }
    } else if (command == Protocol::setupCommand) {
        ++m_setupCount;
        const bool answers = !(m_options.answerUntilExit && m_exited);
        // With answerFrom at 3, the first two calls go unanswered and the third and later ones get
        // a reply.
        if (answers && m_options.answerFrom > 0 && m_setupCount >= m_options.answerFrom) {
            if (!m_inSetupMode)
                qInfo("set-up mode entered");
            m_inSetupMode = true;
            // The run of X has no line end, so whatever is sent next continues the same line.
            reply = replyLine(Protocol::setupReply) + QByteArray(m_options.longLine, 'X');
        }
    } else if (command == Protocol::reportCommand) {
        if (!m_options.noReport) {
            for (QByteArray line : m_model.reportLines()) {
                for (const QByteArray &given : m_options.reportInPlace) {
                    // The first two characters are the code: "08 00150" replaces the tracker's own
                    // line "08". If two given lines share a code, the later one wins.
                    if (given.left(2) == line.left(2))
                        line = given;
                }
                reply += replyLine(line);
            }
        }
    } else if (command == Protocol::exitCommand) {
        if (m_inSetupMode)
            qInfo("set-up mode left");
        m_inSetupMode = false;
        m_exited = true;
    } else if (isRefused(command)) {
        qWarning().noquote() << "refused command" << command.toHex(' ');
        if (command.startsWith(positionFollows)) {
            // Its position still follows in a send of its own, and is refused with it.
            m_awaitingPosition = command == positionFollows;
            // Set for the bare "@151" only; the position branch above then drops what follows
            // instead of storing it.
            m_refusingPosition = m_awaitingPosition;
            m_splitter.expectFreeText();
        }
    } else if (const QString problem = takeSetting(command); !problem.isEmpty()) {
        qWarning().noquote() << "ignored command" << command.toHex(' ') << "-" << problem;
    } else {
        emit settingsChanged();
        if (command == positionFollows) {
            // The position follows in a send of its own; the setting is acknowledged then.
            m_awaitingPosition = true;
            // Without this, an "@05" inside the position would be taken for the start of the next
            // command and cut it in two.
            m_splitter.expectFreeText();
        } else {
            reply = acknowledgement(command);
        }
    }

    if (m_options.hangUpAfter > 0 && m_commandCount >= m_options.hangUpAfter) {
        // Hang up in the middle of the exchange: the last command goes unanswered.
        m_hungUp = true;
        m_quietGap.stop();
        emit hangUpRequested();
        return;
    }
    // Refused or ignored commands, "@EXIT" and a bare "@151" leave the reply empty, and nothing
    // goes out.
    if (!reply.isEmpty())
        emit send(reply);
}
