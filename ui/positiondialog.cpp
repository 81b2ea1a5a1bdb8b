// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/positiondialog.h"

#include "config/aprsposition.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Reads a box as a number between -limit and limit, both ends included. Empty text or anything
// that isn't a number gives nullopt.
std::optional<double> decimal(const QString &text, double limit)
{
    bool ok = false;
    // The C locale keeps the point as decimal mark whatever the user's system uses, matching the
    // way the constructor and splitPastedPair() write the numbers.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // The parser takes "nan" and "inf" as numbers, and NaN compares false with the limit, so
    // finiteness needs its own test.
    if (!ok || !std::isfinite(value) || std::fabs(value) > limit)
        return std::nullopt;
    return value;
}

QLabel *buddyLabel(const QString &caption, QWidget *buddy)
{
    auto *label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

} // namespace

PositionDialog::PositionDialog(const QString &current, QWidget *parent)
    : QDialog(parent), m_latitude(new QLineEdit), m_longitude(new QLineEdit),
      m_symbol(new QLineEdit), m_phg(new QLineEdit), m_preview(new QLabel),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setWindowTitle(u"Set position / 设置位置"_s);
    m_latitude->setPlaceholderText(u"30.58333"_s);
    m_longitude->setPlaceholderText(u"114.28333"_s);
    m_latitude->setToolTip(u"十进制度数，北为正，南为负；可粘贴“纬度, 经度”\n"
                           u"Decimal degrees, north positive, south negative; "
                           u"\"lat, lon\" may be pasted"_s);
    m_longitude->setToolTip(u"十进制度数，东为正，西为负\nDecimal degrees, east positive, west "
                            u"negative"_s);
    // The second character is optional here so that the symbol can be typed one character at a
    // time; update() is what insists on both.
    m_symbol->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[/\\\\0-9A-Z][!-~]?"_s), m_symbol));
    m_symbol->setToolTip(u"符号表（/ 或 \\）和符号代码，例如 /> 汽车\n"
                         u"Symbol table (/ or \\) and code, for example /> a car"_s);
    // The last of four digits stops at 8: "1018" can be typed, "1019" cannot. Shorter entries pass
    // here and are held back by update().
    m_phg->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"\\d{0,3}[0-8]?"_s), m_phg));
    m_phg->setPlaceholderText(u"1010"_s);
    m_phg->setToolTip(u"可选，四位数字：功率 p²瓦，高度 10·2^h英尺，增益 g dB，方向 d（0 全向，1-8 "
                      u"每45度）\nOptional, four digits: power p² W, height 10·2^h ft, gain g dB, "
                      u"directivity d (0 omni, 1-8 in steps of 45°)"_s);
    // The preview repeats typed characters, and a symbol code such as "<" must not be taken for
    // markup.
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *form = new QFormLayout;
    form->addRow(buddyLabel(u"纬度 &Latitude"_s, m_latitude), m_latitude);
    form->addRow(buddyLabel(u"经度 L&ongitude"_s, m_longitude), m_longitude);
    form->addRow(buddyLabel(u"符号 &Symbol"_s, m_symbol), m_symbol);
    form->addRow(buddyLabel(u"&PHG"_s, m_phg), m_phg);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_preview);
    layout->addWidget(m_buttons);
    // Enter takes the position (while it reads), Escape leaves the box as it was.
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Starts from what the box holds, or from a car at the factory position.
    const AprsPosition::Reading reading = AprsPosition::read(current);
    // The boxes are filled before any signal is connected, so these texts go through neither
    // splitPastedPair() nor a half-filled update().
    if (reading.reads()) {
        const AprsPosition::Position &p = *reading.position;
        m_latitude->setText(QLocale::c().toString(p.latitude(), 'f', 5));
        m_longitude->setText(QLocale::c().toString(p.longitude(), 'f', 5));
        m_symbol->setText(QString(p.symbolTable) + p.symbolCode);
        if (p.phg)
            m_phg->setText(u"%1%2%3%4"_s.arg(p.phg->power)
                               .arg(p.phg->height)
                               .arg(p.phg->gain)
                               .arg(p.phg->directivity));
    } else {
        // The coordinate boxes stay empty and show only their placeholders, so OK is disabled
        // until both are filled in.
        m_symbol->setText(u"/>"_s);
    }

    // Connected ahead of update(): slots run in connection order, so a pasted pair is already
    // spread over both boxes when update() reads them.
    for (QLineEdit *box : {m_latitude, m_longitude}) {
        connect(box, &QLineEdit::textChanged, this, [this, box] { splitPastedPair(box); });
        box->installEventFilter(this);
    }
    for (QLineEdit *box : {m_latitude, m_longitude, m_symbol, m_phg})
        connect(box, &QLineEdit::textChanged, this, &PositionDialog::update);
    // Sets the first preview and the state of OK, since filling the boxes above signalled nothing.
    update();
}

QString PositionDialog::text() const
{
    return m_text;
}

// Notes whether the coordinate boxes' next change is a keystroke's: typing "52.52, 13.405" passes
// through "52.52, 1", which reads as a pair, and a decimal comma ("52,52") always does.
bool PositionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The paste shortcut is ruled out first; keys without text, such as the arrows, and
        // control characters don't count as typing either.
        m_typing = !key->matches(QKeySequence::Paste) && !key->text().isEmpty() &&
                   key->text().front().isPrint();
    } else {
        // Any other event ends the keystroke, so a key that changed nothing cannot make a later
        // paste or drop look typed.
        m_typing = false;
    }
    return QDialog::eventFilter(watched, event);
}

// A map's "lat, lon" pasted into either box, or put there whole, goes to both; typed, it stays.
void PositionDialog::splitPastedPair(QLineEdit *box)
{
    // Reads and clears the flag together, so one keystroke excuses one change only.
    if (std::exchange(m_typing, false))
        return;
    const auto pair = AprsPosition::readCoordinates(box->text());
    if (!pair)
        return;
    // Without the blockers each setText() would come back here through textChanged. The change
    // that led here still reaches update() afterwards, once, with both boxes set.
    const QSignalBlocker blockLatitude(m_latitude);
    const QSignalBlocker blockLongitude(m_longitude);
    // Ten significant digits without trailing zeros: 30.58333 stays 30.58333. A tiny value may
    // come out as 1e-05, which decimal() reads as well.
    m_latitude->setText(QLocale::c().toString(pair->first, 'g', 10));
    m_longitude->setText(QLocale::c().toString(pair->second, 'g', 10));
}

// Rebuilds m_text from the four boxes and reports only the first problem found, in the order of
// the form. It hides QWidget::update(), so a plain update() in this class does not ask for a
// repaint.
void PositionDialog::update()
{
    const auto latitude = decimal(m_latitude->text(), 90.0);
    const auto longitude = decimal(m_longitude->text(), 180.0);
    const QString symbol = m_symbol->text();
    const QString phgText = m_phg->text();
    std::optional<AprsPosition::Phg> phg;
    // One to three digits leave phg unset, which the check below tells apart from an empty box.
    // "1010" gives power 1, height 0, gain 1, directivity 0.
    if (phgText.size() == 4)
        phg = AprsPosition::Phg{phgText[0].digitValue(), phgText[1].digitValue(),
                                phgText[2].digitValue(), phgText[3].digitValue()};

    // An empty m_text stands for "no position" in text(), the preview and the OK button, so the
    // old one must go before the checks.
    m_text.clear();
    QString problem;
    if (!latitude)
        problem = u"纬度应为 -90 到 90 的十进制度数\nThe latitude is decimal degrees, -90 to 90"_s;
    else if (!longitude)
        problem =
            u"经度应为 -180 到 180 的十进制度数\nThe longitude is decimal degrees, -180 to 180"_s;
    else if (symbol.size() != 2)
        problem = u"符号需要符号表和符号代码两个字符\nThe symbol needs its table and its code"_s;
    else if (!phgText.isEmpty() && !phg)
        problem = u"PHG 需要四位数字，或者留空\nPHG needs four digits, or none"_s;
    else
        m_text = AprsPosition::compose(*latitude, *longitude, symbol[0], symbol[1], phg);

    // Describes the composed text as read back, not the typed numbers, so the user sees what the
    // text itself says. The position is used untested: compose() has to return a text that read()
    // accepts, or an empty one.
    if (!m_text.isEmpty()) {
        const AprsPosition::Text said =
            AprsPosition::describe(*AprsPosition::read(m_text).position);
        m_preview->setText(m_text + u"\n"_s + said.chinese + u"\n"_s + said.english);
    } else {
        m_preview->setText(problem);
    }
    // Disabling the default button also keeps Enter from accepting the dialog.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_text.isEmpty());
}
