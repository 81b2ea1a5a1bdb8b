// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/statusdisplay.h"

#include <array>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The window's captions step down by half a point when they do not fit; so does the display.
constexpr qreal PointStep = 0.5;

// How wide a shortened path may stay, as parts of the box's width, tried in turn: enough of it
// is left to tell it apart.
constexpr std::array<int, 3> PathWidthDivisors{2, 3, 4};

// The label lays out its text itself (it is selectable, so as a document): its height is asked of
// it; a word too long for a line would stick out at the side, which its metrics tell.
bool fits(const QLabel *label)
{
    const QRect room = label->contentsRect();
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text());
    return needed.width() <= room.width() &&
           label->heightForWidth(label->width()) <= label->height();
}

// Paths: runs of ASCII without blanks or round brackets that hold a slash. Only these are ever
// shortened, so the words of a message stay as they are.
QString shortenPaths(const QString &text, const QFontMetrics &metrics, int widest)
{
    static const QRegularExpression path(
        u"[\\x{21}-\\x{27}\\x{2a}-\\x{7e}]*[/\\\\][\\x{21}-\\x{27}\\x{2a}-\\x{7e}]*"_s);
    QString shortened;
    qsizetype done = 0;
    for (auto matches = path.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        shortened += text.mid(done, match.capturedStart() - done);
        shortened += metrics.elidedText(match.captured(), Qt::ElideMiddle, widest);
        done = match.capturedEnd();
    }
    return shortened + text.mid(done);
}

// Puts the text (lines separated by line feeds) into the label at the largest size from the
// label's parent's font down to the smallest legible one at which it fits, shortening paths when
// even the smallest size is not enough.
void fitStatusText(QLabel *label, const QString &text)
{
    QFont font = label->parentWidget()->font();
    label->setText(text);
    for (;;) {
        label->setFont(font);
        if (fits(label) || font.pointSizeF() - PointStep < StatusDisplay::SmallestPointSize)
            break;
        font.setPointSizeF(font.pointSizeF() - PointStep);
    }
    const QFontMetrics metrics(font);
    for (const int divisor : PathWidthDivisors) {
        if (fits(label))
            return;
        label->setText(shortenPaths(text, metrics, label->contentsRect().width() / divisor));
    }
}

} // namespace

StatusDisplay::StatusDisplay(QLabel *label) : QObject(label), m_label(label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(label, &QLabel::customContextMenuRequested, this, &StatusDisplay::showMenu);
}

void StatusDisplay::show(const QString &text)
{
    QString whole = text;
    whole.replace(u"\r\n"_s, u"\n"_s);
    if (whole == m_whole)
        return;
    m_whole = whole;
    m_label->setToolTip(whole);
    fitStatusText(m_label, whole);
}

// A selection of part of the message copies that part; otherwise the whole message goes, with
// every path in full.
void StatusDisplay::copy() const
{
    const QString selected = m_label->selectedText();
    const bool part = m_label->hasSelectedText() && selected != m_label->text();
    QGuiApplication::clipboard()->setText(part ? selected : m_whole);
}

void StatusDisplay::showMenu(const QPoint &pos)
{
    QMenu menu(m_label);
    QAction *copyAction = menu.addAction(tr("&Copy"), this, &StatusDisplay::copy);
    copyAction->setEnabled(!m_whole.isEmpty());
    menu.exec(m_label->mapToGlobal(pos));
}
