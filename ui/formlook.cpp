// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/formlook.h"

#include "ui_mainwindow.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace {

#include "icons/norvo-config-pixels.h"

// Limits what the user types into a box, never what the program puts there: a text set by the
// program (Ctcss's "----", a long decoded comment) stays whole, and the user may still shorten
// it, but no edit may make the text longer than the limit or than it already is. A paste keeps
// as much of its start as fits, as a box with a maximum length does.
class TypingLimit : public QValidator
{
public:
    TypingLimit(QLineEdit *edit, int limit)
        : QValidator(edit), m_edit(edit), m_limit(limit), m_shown(edit->text())
    {
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString &text) { m_shown = text; });
    }

    State validate(QString &input, int &pos) const override
    {
        // QLineEdit::setText clears the undo history before it asks; a user's edit is always
        // on it.
        if (!m_edit->isUndoAvailable())
            return Acceptable;
        const qsizetype excess = input.size() - std::max<qsizetype>(m_limit, m_shown.size());
        if (excess <= 0)
            return Acceptable;
        // An insertion leaves the cursor behind the inserted text; its end is what does not fit.
        if (pos < excess)
            return Invalid;
        QString cut = input;
        cut.remove(pos - excess, excess);
        if (cut == m_shown)
            return Invalid; // nothing of it fits: the edit is refused and stays undoable
        input = cut;
        pos -= int(excess);
        return Acceptable;
    }

private:
    QLineEdit *m_edit;
    int m_limit;
    QString m_shown;
};

} // namespace

void limitTyping(QLineEdit *edit, int limit)
{
    if (limit > 0)
        edit->setValidator(new TypingLimit(edit, limit));
}

// Appends items and leaves the shown text and the choice as they were: Qt selects the first item
// of a list that was empty, which would put a value into a field nobody has set.
void appendItems(QComboBox *box, const QStringList &items)
{
    const int index = box->currentIndex();
    const QString text = box->currentText();
    box->addItems(items);
    box->setCurrentIndex(index);
    if (box->isEditable())
        box->setEditText(text);
}

// A drop-down combo holds whatever text was typed. Qt's own editable combo would complete a typed
// text to an item ("-4" becoming "-45") and, when the typed text equals an item, turn leaving the
// box (Return, Tab, a click elsewhere) into a pick from the list; neither is a pick by the user.
// The box hears of the leaving only through its text box's editingFinished, so nothing of the box
// may listen to that signal.
void keepTypedText(QComboBox *box)
{
    box->setCompleter(nullptr);
    QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
}

// The selected member of an option group is its one tab stop; with none selected, Qt's own rule
// holds (the first member of a run in the tab order).
void updateOptionTabStops(const std::array<QRadioButton *, 3> &options)
{
    const bool anySelected =
        std::any_of(options.begin(), options.end(), [](auto *o) { return o->isChecked(); });
    for (QRadioButton *option : options) {
        const bool stop = !anySelected || option->isChecked();
        option->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

namespace {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
qreal luminance(const QColor &colour)
{
    const auto linear = [](qreal c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colours this window gives its texts were chosen for a light desktop. Where one would
// vanish into the ground of a dark palette it is moved towards white (or, on a light ground,
// towards black), keeping its hue, until it reads well.
QColor readableOn(const QColor &wanted, const QColor &ground)
{
    constexpr qreal Readable = 3.0;
    constexpr qreal Comfortable = 4.5;
    if (contrast(wanted, ground) >= Readable)
        return wanted;
    const QColor towards = luminance(ground) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    QColor colour = wanted;
    for (int step = 1; step <= 20 && contrast(colour, ground) < Comfortable; ++step) {
        const qreal t = step / 20.0;
        colour.setRgbF(wanted.redF() + t * (towards.redF() - wanted.redF()),
                       wanted.greenF() + t * (towards.greenF() - wanted.greenF()),
                       wanted.blueF() + t * (towards.blueF() - wanted.blueF()));
    }
    return colour;
}

} // namespace

// The groups, check boxes, option buttons, command buttons and labels stand on a mid grey, darker
// than the desktop's window colour: Qt's Mid, which follows the palette of the desktop (180, 180,
// 180 on a light one). Text boxes, lists and the status display keep the default colours.
void paintBackground(Ui::MainWindow &ui, QWidget *window)
{
    const QPalette standard = window->palette();
    QPalette border = standard;
    const QColor borderColour = standard.color(QPalette::Mid);
    border.setColor(QPalette::Window, borderColour);
    border.setColor(QPalette::Button, borderColour);
    // Disabled captions are drawn in the shadow colour, still readable on the darker ground.
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        border.setColor(QPalette::Disabled, role,
                        readableOn(standard.color(QPalette::Shadow), borderColour));
    window->setPalette(border);

    QPalette keep = border;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::Window, QPalette::Button, QPalette::WindowText,
                                QPalette::ButtonText, QPalette::Text})
            keep.setColor(group, role, standard.color(group, role));
    }
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            w->setPalette(keep);
    }
    ui.Label19->setPalette(keep);
}

namespace {

// Faces made for Simplified Chinese: Linux's usual ones and Windows' own.
const QStringList SimplifiedChineseFaces{u"Noto Sans CJK SC"_s, u"Microsoft YaHei"_s,
                                         u"WenQuanYi Zen Hei"_s, u"Droid Sans Fallback"_s};

// The wanted families that are installed. Qt asks the system for a substitute for every family it
// does not have before it goes on to the next, which for the link label's three names of SimSun
// cost more than drawing it (on Linux, through fontconfig); the installed families are known.
QStringList installed(const QStringList &wanted)
{
    const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString &family : wanted) {
        if (families.contains(family, Qt::CaseInsensitive))
            found << family;
    }
    return found;
}

// Faces for the window's Latin text where the desktop's own is unfit: Windows' dialog faces, then
// those of Linux desktops.
const QStringList PlainFaces{u"Tahoma"_s,   u"Segoe UI"_s,        u"Microsoft Sans Serif"_s,
                             u"Arial"_s,    u"Liberation Sans"_s, u"DejaVu Sans"_s,
                             u"Noto Sans"_s};

// A text box centres its text by the boxes of the text's glyphs. Where those stand far beyond the
// face's line (a mathematics face, which Wine gives for the dialog font when its own Tahoma is
// missing), the text is placed outside the box and nothing of it shows.
bool fitForTextBoxes(const QFont &font)
{
    const QFontMetrics metrics(font);
    return metrics.boundingRect(u"Ag"_s).height() <= 2 * metrics.height();
}

} // namespace

// Without a face of its own for Chinese, the desktop's face leaves the captions' Chinese characters
// to the system's choice, which follows the desktop's language: on an English desktop a Japanese
// face, whose forms of some characters are not the Chinese ones, besides a second Chinese face
// loaded for the link label.
QFont layoutFont(const QFont &desktop)
{
    QFont font = desktop;
    font.setPointSizeF(LayoutPointSize);
    // The face the desktop's family stands for: in a list of families Qt takes only faces by
    // their own names, and an alias such as "Sans Serif" would leave every text to the next.
    QString face = QFontInfo(font).family();
    if (!fitForTextBoxes(font)) {
        for (const QString &plain : installed(PlainFaces)) {
            QFont trial = font;
            trial.setFamilies({plain});
            if (fitForTextBoxes(trial)) {
                face = plain;
                break;
            }
        }
    }
    font.setFamilies(QStringList{face} + installed(SimplifiedChineseFaces));
    return font;
}

QFont linkFont(const QFont &layout)
{
    QFont font = layout;
    font.setPointSizeF(9);
    const QStringList wanted{u"宋体"_s,
                             u"SimSun"_s,
                             u"NSimSun"_s,
                             u"Noto Sans CJK SC"_s,
                             u"Noto Serif CJK SC"_s,
                             u"WenQuanYi Zen Hei"_s,
                             u"Droid Sans Fallback"_s};
    const QStringList families = installed(wanted);
    // With none of them, the system's substitutes for SimSun rather than the window's face.
    font.setFamilies(families.isEmpty() ? wanted : families);
    return font;
}

void showLink(QLabel *link, const QString &text)
{
    link->setFont(linkFont(link->window()->font()));
    link->setText(text.isEmpty() ? u"www.norvo.example Tel:020-5550173"_s : text);
    link->adjustSize();
}

QIcon programIcon()
{
    // The image reads the array where it lies; the pixmap takes a copy.
    const QImage image(IconPixels, IconWidth, IconHeight, IconWidth * 3, QImage::Format_RGB888);
    return QIcon(QPixmap::fromImage(image));
}

namespace {

constexpr qreal SmallestPointSize = 6.0;

// The room a caption's text has in its control and the room it takes in a font, along the one
// direction that runs out: the width, or for a label that wraps its lines, the height.
struct TextRoom
{
    int needed;
    int room;
    bool fits() const { return needed <= room; }
};

// At least the width a one-line text takes, found without shaping it: its characters' advances
// side by side, with a sixteenth more and a pixel for kerning that moves glyphs apart and for
// rounding. Shaping every text, the 91 items of each offset list among them, was most of the
// time the window spent before it was first drawn; only a text whose bound does not fit is
// shaped. nullopt: a text with characters that only shaping measures (surrogate pairs, marks).
std::optional<int> widthBound(const QFontMetricsF &metrics, const QString &text)
{
    qreal sum = 0;
    for (const QChar c : text) {
        if (c.isSurrogate() || c.isMark())
            return std::nullopt;
        sum += metrics.horizontalAdvance(c);
    }
    return int(std::ceil(sum * 17 / 16)) + 1;
}

// The width of a one-line text, shaped, or the bound above where that already fits the room: all
// that matters of a text that fits is that it does.
int lineWidth(const QFont &font, const QString &text, int room)
{
    const std::optional<int> bound = widthBound(QFontMetricsF(font), text);
    if (bound && *bound <= room)
        return *bound;
    return QFontMetrics(font).horizontalAdvance(text);
}

// A button's caption as drawn: its access key's marker is not.
QString drawnCaption(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&')
            text.remove(i, 1); // "&&" leaves one "&", which the next step passes
    }
    return text;
}

TextRoom textRoom(const QWidget *w, const QFont &font)
{
    const QFontMetrics metrics(font);
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        const QRect room = label->contentsRect();
        if (!label->wordWrap())
            return {lineWidth(font, label->text(), room.width()), room.width()};
        const QRect needed =
            metrics.boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text());
        if (needed.width() > room.width())
            return {needed.width(), room.width()};
        return {needed.height(), room.height()};
    }
    if (const auto *box = qobject_cast<const QComboBox *>(w)) {
        // The frame and the arrow take the same room whatever the text's width.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QSize content(box->width(), metrics.height());
        const QSize whole =
            box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, box);
        const int room = box->width() - (whole.width() - content.width());
        int widest = lineWidth(font, box->currentText(), room);
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, lineWidth(font, box->itemText(i), room));
        return {widest, room};
    }
    if (const auto *push = qobject_cast<const QPushButton *>(w)) {
        const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
        const int room = push->width() - 2 * margin;
        return {lineWidth(font, drawnCaption(push->text()), room), room};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        const int indicator =
            button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
            button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        const int room = button->width() - indicator;
        return {lineWidth(font, drawnCaption(button->text()), room), room};
    }
    return {0, 0};
}

} // namespace

void setLinkLook(QLabel *link, const QColor &colour, bool underline)
{
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, readableOn(colour, palette.color(QPalette::Window)));
    link->setPalette(palette);
    QFont font = link->font();
    font.setUnderline(underline);
    link->setFont(font);
}

// The largest size, in half points from the window's, at which the caption fits, down to the
// smallest. Most captions fit at once and keep the window's font. Text widths grow with the point
// size, so the first measurement names the size to try and only its neighbours are measured to
// settle the rounding.
void fitFont(QWidget *w)
{
    const QFont inherited = w->parentWidget()->font();
    const TextRoom first = textRoom(w, inherited);
    if (first.fits())
        return;
    QFont font = inherited;
    const auto fitsAt = [&](qreal size) {
        font.setPointSizeF(size);
        return textRoom(w, font).fits();
    };
    const qreal layout = inherited.pointSizeF();
    const qreal guess = std::floor(2 * layout * first.room / std::max(first.needed, 1)) / 2;
    qreal size = std::max(SmallestPointSize, std::min(guess, layout - 0.5));
    while (size + 0.5 < layout && fitsAt(size + 0.5))
        size += 0.5;
    while (size > SmallestPointSize && !fitsAt(size))
        size -= 0.5;
    font.setPointSizeF(size);
    w->setFont(font);
}
