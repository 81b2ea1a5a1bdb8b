// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/protocol.h"

#include <map>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

// Commands reach the tracker without terminators. They are cut apart where a free-text command
// ends with NUL CR LF, where an "@" starts another known command, or at a quiet gap.
class CommandSplitter
{
public:
    // Adds received bytes; returns the commands already known to be complete.
    QList<QByteArray> feed(const QByteArray &bytes);
    // The line has been quiet: whatever is pending is complete.
    QList<QByteArray> flush();
    // The next command is free text whatever it begins with (the position after "@151").
    void expectFreeText() { m_freeTextNext = true; }

private:
    QList<QByteArray> take(bool atGap);
    bool pendingIsFreeText() const;

    QByteArray m_pending;
    bool m_freeTextNext = false;
};

// The settings the tracker keeps, by the simulator's own statement of the protocol.
class TrackerModel
{
public:
    explicit TrackerModel(const QByteArray &version);

    // Takes a setting command "@01" .. "@17" as one given at start: free text with or without
    // its end, "@151" with or without its position. Empty when taken; otherwise why the tracker
    // would not take it, and nothing changed.
    QString apply(const QByteArray &command);
    // The position that follows "@151", with its end.
    QString setPosition(const QByteArray &text);

    // The lines "@DISP" reports, codes "00" to "17" except "11", without line ends.
    QList<QByteArray> reportLines() const;

private:
    std::map<int, Protocol::Value> m_values; // by code
};

enum class AckMode
{
    Each,
    Last,
    Never
};

struct TrackerOptions
{
    QByteArray version = "NORVO SIM 1.0";
    int answerFrom = 1; // 0: never
    // After its first "@EXIT" it answers "@SETUP" no more, as a tracker that is called only while
    // it starts up; the next call needs the next tracker.
    bool answerUntilExit = false;
    // Answers "@SETUP" but sends no report for "@DISP", as a tracker whose report is lost.
    bool noReport = false;
    AckMode ack = AckMode::Each;
    bool garbage = false;
    int hangUpAfter = 0; // 0: never
    int longLine = 0;
    // Setting codes whose commands are taken but neither kept nor acknowledged, as a tracker
    // does that lacks a setting.
    QList<int> refused;
    // Report lines ("08 00150") sent in place of the tracker's own of the same code: a tracker that
    // reports what it would not take from a setting command (a firmware's own wider value).
    QList<QByteArray> reportInPlace;
};

// The tracker's side of the conversation: takes received bytes, answers through send().
class Tracker : public QObject
{
    Q_OBJECT
public:
    explicit Tracker(const TrackerOptions &options, QObject *parent = nullptr);

    TrackerModel &model() { return m_model; }
    const TrackerModel &model() const { return m_model; }

    void receive(const QByteArray &bytes);

signals:
    void send(const QByteArray &bytes);
    void settingsChanged();
    void hangUpRequested();

private:
    void handleAll(const QList<QByteArray> &commands);
    void handle(const QByteArray &command);
    QByteArray replyLine(const QByteArray &text) const;
    QByteArray acknowledgement(const QByteArray &command) const;
    bool isRefused(const QByteArray &command) const;
    // Takes a setting command as it came over the line: empty when taken, else why not.
    QString takeSetting(const QByteArray &command);

    TrackerOptions m_options;
    TrackerModel m_model;
    CommandSplitter m_splitter;
    QTimer m_quietGap;
    int m_setupCount = 0;
    int m_commandCount = 0;
    bool m_inSetupMode = false;
    bool m_exited = false;
    bool m_awaitingPosition = false;
    bool m_refusingPosition = false;
    bool m_hungUp = false;
};
