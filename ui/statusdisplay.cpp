// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/statusdisplay.h"

#include <algorithm>
#include <array>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QElapsedTimer>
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

// What screen readers find in the display: a read-only text holding the whole message, which the
// label may draw smaller or shortened. A label alone offers them only what it draws, as its name.
class DisplayAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DisplayAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = whole();
        startOffset = std::clamp<int>(startOffset, 0, int(all.size()));
        endOffset = std::clamp<int>(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(whole().size()); }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QString whole() const
    {
        // Asked for afresh: the display goes before the label does.
        const auto *display =
            widget()->findChild<const StatusDisplay *>(QString(), Qt::FindDirectChildrenOnly);
        return display ? display->whole() : static_cast<const QLabel *>(widget())->text();
    }
};

QAccessibleInterface *displayAccessible(const QString &, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    if (label && label->findChild<StatusDisplay *>(QString(), Qt::FindDirectChildrenOnly))
        return new DisplayAccessible(label);
    return nullptr;
}

qint64 steadyMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

StatusDisplay::StatusDisplay(QLabel *label) : QObject(label), m_label(label), m_clock(steadyMs)
{
    // Reached by Tab and read from the keyboard; still nothing to type into.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(label, &QLabel::customContextMenuRequested, this, &StatusDisplay::showMenu);

    static const bool factoryInstalled = [] {
        QAccessible::installFactory(displayAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The label may have been given a plain label's interface already (the form setting its text
    // while a screen reader listens); it gets the display's from now on.
    QAccessibleInterface *known = QAccessible::queryAccessibleInterface(label);
    if (known && !known->textInterface())
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

void StatusDisplay::show(const QString &text)
{
    const QString before = m_whole;
    if (!replace(text))
        return;
    m_progressToldAt.reset();
    announce(before);
}

void StatusDisplay::showProgress(const QString &text)
{
    const QString before = m_whole;
    if (!replace(text))
        return;
    const qint64 now = m_clock();
    if (m_progressToldAt && now - *m_progressToldAt < ProgressIntervalMs)
        return;
    m_progressToldAt = now;
    announce(before);
}

bool StatusDisplay::replace(const QString &text)
{
    QString whole = text;
    whole.replace(u"\r\n"_s, u"\n"_s);
    if (whole == m_whole)
        return false;
    m_whole = whole;
    m_label->setToolTip(whole);
    fitStatusText(m_label, whole);
    return true;
}

// The text replaced is what a screen reader reads out when the display has the focus; the alert is
// the event for a message to be heard wherever the focus is.
void StatusDisplay::announce(const QString &before)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent replaced(m_label, 0, before, m_whole);
    QAccessible::updateAccessibility(&replaced);
    QAccessibleEvent alert(m_label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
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
