#include "ui/mainwindow.h"

#include "config/defaults.h"
#include "config/fields.h"
#include "link/inifile.h"
#include "session/messages.h"
#include "session/session.h"
#include "ui/profileactions.h"
#include "ui/statusdisplay.h"
#include "ui/windowfields.h"
#include "ui_mainwindow.h"

#include <algorithm>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace {

const QString DefaultLinkText = u"www.norvo.example Tel:020-5550173"_s;
const QString DefaultLinkAddress = u"https://norvo.example/"_s;
constexpr int CtcssTypedLength = 3;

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

// The groups, check boxes, option buttons, command buttons and labels stand on the colour of the
// active window border. Qt has no such role; its Mid is the grey that border has on current
// Windows (180, 180, 180) and follows the palette of the desktop. Text boxes, lists and the
// status display keep the default colours.
void paintBackground(Ui::MainWindow &ui, QWidget *window)
{
    const QPalette standard = window->palette();
    QPalette border = standard;
    const QColor borderColour = standard.color(QPalette::Mid);
    border.setColor(QPalette::Window, borderColour);
    border.setColor(QPalette::Button, borderColour);
    // Disabled captions grey out as on the classic desktop, still readable on the darker ground.
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        border.setColor(QPalette::Disabled, role, standard.color(QPalette::Shadow));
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

// The layout was drawn for an 8-point face, so the window uses the desktop's face at that size.
// A caption that still does not fit its fixed place is drawn a little smaller rather than cut off.
constexpr qreal LayoutPointSize = 8.0;
constexpr qreal SmallestPointSize = 6.0;

bool fits(const QWidget *w, const QFont &font)
{
    const QFontMetrics metrics(font);
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        const QRect room = label->contentsRect();
        if (!label->wordWrap())
            return metrics.horizontalAdvance(label->text()) <= room.width();
        const QRect needed =
            metrics.boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text());
        return needed.width() <= room.width() && needed.height() <= room.height();
    }
    if (const auto *box = qobject_cast<const QComboBox *>(w)) {
        int widest = metrics.horizontalAdvance(box->currentText());
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QSize needed = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                            QSize(widest, metrics.height()), box);
        return needed.width() <= box->width();
    }
    if (const auto *push = qobject_cast<const QPushButton *>(w)) {
        const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
        return metrics.horizontalAdvance(push->text()) + 2 * margin <= push->width();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        const int indicator =
            button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
            button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        return indicator + metrics.horizontalAdvance(button->text()) <= button->width();
    }
    return true;
}

void setLinkLook(QLabel *link, const QColor &colour, bool underline)
{
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, colour);
    link->setPalette(palette);
    QFont font = link->font();
    font.setUnderline(underline);
    link->setFont(font);
}

void fitFont(QWidget *w)
{
    QFont font = w->parentWidget()->font();
    while (!fits(w, font) && font.pointSizeF() > SmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    w->setFont(font);
}

} // namespace

MainWindow::MainWindow(const QString &settingsPath, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(this);
    // uic only sizes a top-level form; the client area opens at its place on the screen.
    setGeometry(132, 173, 345, 545);
    Option2 = {ui->Option2_0, ui->Option2_1, ui->Option2_2};
    m_fields = std::make_unique<WindowFields>(*ui);
    setWindowIcon(QIcon(u":/icons/norvo-config.png"_s));
    paintBackground(*ui, this);
    QFont layoutFont = font();
    layoutFont.setPointSizeF(LayoutPointSize);
    setFont(layoutFont);
    m_statusDisplay = new StatusDisplay(ui->Label19);
    QFont linkFont = ui->Label20->font();
    linkFont.setFamilies({u"宋体"_s, u"SimSun"_s, u"NSimSun"_s, u"Noto Sans CJK SC"_s,
                          u"Noto Serif CJK SC"_s, u"WenQuanYi Zen Hei"_s,
                          u"Droid Sans Fallback"_s});
    ui->Label20->setFont(linkFont);

    const struct
    {
        QLineEdit *edit;
        Field field;
    } limited[] = {
        {ui->Text1, Field::Callsign},    {ui->Text4, Field::SymbolCode},
        {ui->Text7, Field::CommentText}, {ui->Text6, Field::StatusText},
        {ui->Text10, Field::DelayTime},  {ui->Text2, Field::VirtualGpsPosition},
        {ui->Text3, Field::Frequency},
    };
    for (const auto &box : limited)
        limitTyping(box.edit, Fields::maxTypedLength(box.field));
    limitTyping(ui->Text5, CtcssTypedLength);
    for (QComboBox *box : findChildren<QComboBox *>()) {
        if (box->isEditable())
            keepTypedText(box);
    }

    connect(ui->Command0, &QPushButton::clicked, this, &MainWindow::Command0_Click);
    connect(ui->Command1, &QPushButton::clicked, this, &MainWindow::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &MainWindow::Command2_Click);
    connect(ui->Command3, &QPushButton::clicked, this, &MainWindow::Command3_Click);
    connect(ui->Check6, &QCheckBox::stateChanged, this, &MainWindow::Check6_Change);
    connect(ui->Combo3, &QComboBox::activated, this, &MainWindow::Combo3_Click);
    for (QRadioButton *option : Option2)
        connect(option, &QRadioButton::toggled, this, [this] { updateOptionTabStops(Option2); });
    ui->Label20->setMouseTracking(true);
    ui->Label20->installEventFilter(this);
    ui->Command9->setMouseTracking(true);
    ui->Command9->installEventFilter(this);

    const IniFile settings(settingsPath);
    const QString linkText = settings.read(u"Link"_s, u"Text"_s);
    const QString linkAddress = settings.read(u"Link"_s, u"Address"_s);
    ui->Label20->setText(linkText.isEmpty() ? DefaultLinkText : linkText);
    ui->Label20->adjustSize();
    m_linkAddress = linkAddress.isEmpty() ? DefaultLinkAddress : linkAddress;

    SessionView &view = *this;
    m_session = std::make_unique<Session>(settingsPath, *m_fields, view);
    connect(m_session.get(), &Session::ended, this, &MainWindow::ended);

    ui->CmbCommPort->setEditText(m_session->rememberedPort());
    FillFieldLists();
    ScanPorts();
    ui->Text5->setText(u"----"_s);
    ui->Text5->setEnabled(false);
    ui->Label21->setEnabled(false);
    for (QWidget *w : findChildren<QWidget *>()) {
        const bool captioned = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                               qobject_cast<QComboBox *>(w);
        if (captioned && !w->objectName().isEmpty() && w != ui->Label19 && w != ui->Label20 &&
            w != ui->Command9)
            fitFont(w);
    }
    ui->Check5->setFocus();

    ProfileActions::Window face;
    face.widget = this;
    face.background = ui->Command9;
    face.fields = m_fields.get();
    face.runRules = [this] { virtualGpsRule(); };
    face.showStatus = [this](const QString &text) { showStatus(text); };
    face.enableButtons = [this] {
        ui->Command1->setEnabled(true);
        ui->Command2->setEnabled(true);
    };
    m_profiles = new ProfileActions(face, settingsPath);
}

bool MainWindow::openProfile(const QString &path)
{
    return m_profiles->open(path);
}

MainWindow::~MainWindow() = default;

void MainWindow::FillFieldLists()
{
    appendItems(ui->Combo5, Fields::ssidItems());
    appendItems(ui->Combo2, Fields::pttDelayItems());
    appendItems(ui->Combo1, Fields::digiPathItems());
    appendItems(ui->Combo7, Fields::symbolTableItems());
    for (const QString &offset : Fields::offsetItems()) {
        appendItems(ui->Combo6, {offset});
        appendItems(ui->Combo4, {offset});
    }
    appendItems(ui->Combo3, Fields::transModeItems());
}

void MainWindow::LoadDefaults()
{
    loadFactoryDefaults(*m_fields);
    showStatus(Messages::defaultsLoaded());
    ui->Command1->setEnabled(true);
    ui->Command2->setEnabled(true);
}

void MainWindow::ScanPorts()
{
    // Adding to an empty list would select its first item; the chooser keeps the remembered port.
    const QString shown = ui->CmbCommPort->currentText();
    for (const Session::Port &port : m_session->scanPorts()) {
        ui->CmbCommPort->addItem(port.name);
        ui->CmbCommPort->setItemData(ui->CmbCommPort->count() - 1,
                                     port.description.isEmpty()
                                         ? port.device
                                         : port.device + QLatin1Char('\n') + port.description,
                                     Qt::ToolTipRole);
    }
    ui->CmbCommPort->setCurrentIndex(-1);
    ui->CmbCommPort->setEditText(shown);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Label20 && event->type() == QEvent::MouseMove) {
        setLinkLook(ui->Label20, QColor(0, 0, 255), true);
    } else if (watched == ui->Command9 && event->type() == QEvent::MouseMove) {
        setLinkLook(ui->Label20, QColor(0, 0, 0), false);
    } else if (watched == ui->Label20 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            ui->Label20->rect().contains(mouse->position().toPoint()))
            Label20_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::Command0_Click()
{
    LoadDefaults();
}

void MainWindow::Command1_Click()
{
    m_session->read();
}

void MainWindow::Command2_Click()
{
    m_session->write();
}

void MainWindow::Command3_Click()
{
    if (m_session->exit(u"是否退出(EXIT) ?"_s))
        close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Once the exit has been confirmed the window just closes; while one is being asked or
    // carried out, a second request does nothing.
    if (m_session->ending() || (!m_session->exiting() && m_session->exit(u"是否退出(Exit) ?"_s)))
        event->accept();
    else
        event->ignore();
}

void MainWindow::Check6_Change()
{
    virtualGpsRule();
}

void MainWindow::Combo3_Click()
{
    transModeRule();
}

void MainWindow::Label20_Click()
{
    // The address comes from a file anyone may edit: only a web page is ever opened from it.
    const QUrl url(m_linkAddress, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
        !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

void MainWindow::virtualGpsRule()
{
    if (ui->Check6->checkState() == Qt::Checked) {
        ui->Text2->setEnabled(true);
        ui->Text4->setEnabled(false);
        ui->Text7->setEnabled(false);
        ui->Text10->setEnabled(true);
        ui->Combo3->setEnabled(false);
        ui->Check1->setEnabled(false);
        ui->Check5->setEnabled(false);
        ui->Combo7->setEnabled(false);
        return;
    }
    ui->Text2->setEnabled(false);
    ui->Text4->setEnabled(true);
    ui->Text7->setEnabled(true);
    ui->Combo3->setEnabled(true);
    ui->Check1->setEnabled(true);
    ui->Check5->setEnabled(true);
    ui->Combo7->setEnabled(true);
    transModeRule();
}

void MainWindow::transModeRule()
{
    ui->Text10->setEnabled(Fields::delayTimeEditable(ui->Combo3->currentText()));
}

void MainWindow::showStatus(const QString &text)
{
    m_statusText = text;
    m_statusDisplay->show(text);
}

void MainWindow::setReadCaption(const QString &caption)
{
    ui->Command1->setText(caption);
}

void MainWindow::setReadEnabled(bool enabled)
{
    ui->Command1->setEnabled(enabled);
}

void MainWindow::setWriteEnabled(bool enabled)
{
    ui->Command2->setEnabled(enabled);
}

QString MainWindow::portText() const
{
    return ui->CmbCommPort->currentText();
}

void MainWindow::setPortText(const QString &text)
{
    ui->CmbCommPort->setCurrentText(text);
}

bool MainWindow::ask(const QString &question)
{
    return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString MainWindow::status() const
{
    return m_statusText;
}
