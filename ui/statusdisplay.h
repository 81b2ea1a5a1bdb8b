// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QLabel;

// The status display keeps the place and size the form gives it, and every message must be read
// whole in it. A message that does not fit is drawn smaller, down to a size still easy to read;
// one that still does not fit has its long paths shortened in their middle. The whole message is
// always the box's tooltip, and "Copy" in its context menu takes the whole message (or the part
// the user selected).
class StatusDisplay : public QObject
{
    Q_OBJECT
public:
    static constexpr qreal SmallestPointSize = 7.0;

    explicit StatusDisplay(QLabel *label);

    // Lines separated by CR LF.
    void show(const QString &text);

private:
    void copy() const;
    void showMenu(const QPoint &pos);

    QLabel *m_label;
    QString m_whole; // with plain line feeds
};
