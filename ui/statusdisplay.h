// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <QObject>
#include <QString>

class QLabel;

// The status display keeps the place and size the form gives it, and every message must be read
// whole in it. A message that does not fit is drawn smaller, down to a size still easy to read;
// one that still does not fit has its long paths shortened in their middle. The whole message is
// always the box's tooltip, and "Copy" in its context menu takes the whole message (or the part
// the user selected).
//
// Screen readers hear each new message once, through the accessibility events of a text replaced
// and an alert, without the focus moving; the box itself is a read-only text they can reach and
// read whole, however small or shortened it is drawn. A read's tries come every half second, so a
// try is told only when the last one told is ProgressIntervalMs old; what follows them always is.
class StatusDisplay : public QObject
{
    Q_OBJECT
public:
    static constexpr qreal SmallestPointSize = 7.0;

    static constexpr qint64 ProgressIntervalMs = 3000;

    explicit StatusDisplay(QLabel *label);

    // Lines separated by CR LF.
    void show(const QString &text);
    // The same for a step of something under way, which may go untold.
    void showProgress(const QString &text);

    // The message shown, whole, with plain line feeds.
    QString whole() const { return m_whole; }

    // Milliseconds from any fixed start; a steady clock unless replaced.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private:
    bool replace(const QString &text);
    void announce(const QString &before);
    void copy() const;
    void showMenu(const QPoint &pos);

    QLabel *m_label;
    QString m_whole; // with plain line feeds
    std::function<qint64()> m_clock;
    // When the last try was told; none since the last message that was not one.
    std::optional<qint64> m_progressToldAt;
};
