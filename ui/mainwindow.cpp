// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow.h"

#include "config/aprsposition.h"
#include "config/defaults.h"
#include "config/fieldrules.h"
#include "config/fields.h"
#include "link/inifile.h"
#include "link/portnames.h"
#include "link/serialtrace.h"
#include "session/history.h"
#include "session/messages.h"
#include "session/portresolver.h"
#include "session/session.h"
#include "ui/fieldhelp.h"
#include "ui/formlook.h"
#include "ui/historydialog.h"
#include "ui/portchooser.h"
#include "ui/positiondialog.h"
#include "ui/profileactions.h"
#include "ui/statusdisplay.h"
#include "ui/windowfields.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>
#include <QShortcut>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString DefaultLinkAddress = u"https://norvo.example/"_s;
constexpr int CtcssTypedLength = 3;
// The program's own settings (not the settings file, which other programs share): whether every
// read is kept in the history.
const QString KeepHistoryKey = u"History/Keep"_s;

QSettings programSettings()
{
    return QSettings(u"norvo-config"_s, u"norvo-config"_s);
}

} // namespace

MainWindow::MainWindow(const QString &settingsPath, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MainWindow>())
{
    // Set before the controls exist, so that each is made with it rather than told of it.
    setFont(layoutFont(font()));
    ui->setupUi(this);
    // uic only sizes a top-level form; the client area opens at its place on the screen.
    setGeometry(132, 173, 345, 545);
    Option2 = {ui->Option2_0, ui->Option2_1, ui->Option2_2};
    m_fields = std::make_unique<WindowFields>(*this);
    setWindowIcon(programIcon());
    paintBackground(*ui, this);
    m_statusDisplay = new StatusDisplay(ui->Label19);

    for (const Fields::Row &row : Fields::table()) {
        if (row.typedLimit > 0)
            limitTyping(qobject_cast<QLineEdit *>(m_fields->control(*row.field)), row.typedLimit);
    }
    limitTyping(ui->Text5, CtcssTypedLength);
    // A list one types into is a text box inside it, which a screen reader names on its own:
    // it takes its list's name, its own or its caption's.
    for (QComboBox *box : findChildren<QComboBox *>()) {
        if (box->isEditable()) {
            keepTypedText(box);
            box->lineEdit()->setAccessibleName(box->accessibleName());
        }
    }
    for (QLabel *label : findChildren<QLabel *>()) {
        auto *box = qobject_cast<QComboBox *>(label->buddy());
        if (box && box->isEditable() && box->accessibleName().isEmpty())
            box->lineEdit()->setAccessibleName(
                label->accessibleName().isEmpty() ? label->text() : label->accessibleName());
    }

    connect(ui->Command0, &QPushButton::clicked, this, &MainWindow::Command0_Click);
    connect(ui->Command1, &QPushButton::clicked, this, &MainWindow::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &MainWindow::Command2_Click);
    connect(ui->Command3, &QPushButton::clicked, this, &MainWindow::Command3_Click);
    connect(ui->Check6, &QCheckBox::stateChanged, this, &MainWindow::Check6_Change);
    connect(ui->Combo3, &QComboBox::activated, this, &MainWindow::Combo3_Click);
    connect(ui->CmbCommPort, &PortChooser::aboutToShowPopup, this, &MainWindow::ScanPorts);
    for (QRadioButton *option : Option2)
        connect(option, &QRadioButton::toggled, this, [this] { updateOptionTabStops(Option2); });
    ui->Label20->setMouseTracking(true);
    ui->Label20->installEventFilter(this);
    ui->Command9->setMouseTracking(true);
    ui->Command9->installEventFilter(this);

    const IniFile settings(settingsPath);
    const QString linkText = settings.read(u"Link"_s, u"Text"_s);
    const QString linkAddress = settings.read(u"Link"_s, u"Address"_s);
    // A file refused here (not a regular file, too large, unreadable) is refused for every read.
    const QString settingsProblem =
        settings.problem() == IniFile::Problem::None ? QString() : settings.problemString();
    showLink(ui->Label20, linkText);
    m_linkAddress = linkAddress.isEmpty() ? DefaultLinkAddress : linkAddress;

    SessionView &view = *this;
    m_ports = std::make_unique<SettingsFilePorts>(settingsPath);
    m_session = std::make_unique<Session>(settingsPath, *m_ports, *m_fields, view);
    m_trace = std::make_unique<SerialTrace>();
    m_trace->setOrigin(Messages::ProgramAndVersion, u"the window"_s);
    m_session->setTrace(m_trace.get());
    m_history = std::make_unique<History>(History::locate(settingsPath));
    m_history->setEnabled(programSettings().value(KeepHistoryKey, true).toBool());
    m_session->setHistory(m_history.get());
    connect(m_session.get(), &Session::ended, this, &MainWindow::ended);

    ui->CmbCommPort->setEditText(m_session->rememberedPort());
    FillFieldLists();
    // The chooser shows the remembered port from the start; its closed list is filled once the
    // window has been drawn, so that trying sixteen ports does not hold up the first sight of the
    // window. Opening the list before then fills it anyway.
    ui->CmbCommPort->installEventFilter(this);
    ui->Text5->setText(u"----"_s);
    ui->Text5->setEnabled(false);
    ui->Label21->setEnabled(false);
    for (QWidget *w : findChildren<QWidget *>()) {
        const bool captioned = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                               qobject_cast<QComboBox *>(w);
        if (!captioned || w->objectName().isEmpty() || w == ui->Label19 || w == ui->Label20 ||
            w == ui->Command9)
            continue;
        // A list shows its items only when it is opened, and no text at start-up: measuring its
        // items in the smaller faces would load them for nothing the first sight of the window
        // shows, so it is fitted once the window has been drawn (or before, if it has a text).
        if (auto *list = qobject_cast<QComboBox *>(w))
            m_listsToFit.append(list);
        else
            fitFont(w);
    }
    // Focus starts where reading starts.
    ui->Text1->setFocus();
    // The status display is the last thing a keyboard reaches by Tab; Alt+D takes it there at once.
    auto *toDisplay = new QShortcut(DisplayKey, this);
    connect(toDisplay, &QShortcut::activated, this,
            [this] { ui->Label19->setFocus(Qt::ShortcutFocusReason); });

    // The position box says what its text reads as, whoever put it there.
    connect(ui->Text2, &QLineEdit::textChanged, this, &MainWindow::explainPosition);
    m_setPosition = new QAction(u"Set position…"_s, this);
    connect(m_setPosition, &QAction::triggered, this, &MainWindow::setPosition);
    ui->Text2->addAction(m_setPosition);
    ui->Text2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Text2, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const std::unique_ptr<QMenu> menu(ui->Text2->createStandardContextMenu());
        menu->addSeparator();
        menu->addAction(m_setPosition);
        menu->exec(ui->Text2->mapToGlobal(pos));
    });

    ProfileActions::Window face;
    face.widget = this;
    face.background = ui->Command9;
    face.fields = m_fields.get();
    face.runRules = [this] { virtualGpsRule(*m_fields); };
    face.showStatus = [this](const QString &text) { showStatus(text); };
    face.enableButtons = [this] {
        ui->Command1->setEnabled(true);
        ui->Command2->setEnabled(true);
    };
    m_profiles = new ProfileActions(face, settingsPath);
    // Beside the settings files' entries in the background's context menu.
    m_saveTrace = new QAction(u"Save serial trace…"_s, this);
    connect(m_saveTrace, &QAction::triggered, this, &MainWindow::chooseAndSaveTrace);
    addAction(m_saveTrace);
    ui->Command9->addAction(m_saveTrace);
    // The history's entries, beside them; the window has no menu bar, and gets none.
    auto *showHistory = new QAction(u"History…"_s, this);
    showHistory->setShortcut(Qt::CTRL | Qt::Key_H);
    connect(showHistory, &QAction::triggered, this, &MainWindow::showHistory);
    auto *keepHistory = new QAction(u"Keep every read in the history"_s, this);
    keepHistory->setCheckable(true);
    keepHistory->setChecked(m_history->enabled());
    connect(keepHistory, &QAction::toggled, this, [this](bool keep) {
        m_history->setEnabled(keep);
        programSettings().setValue(KeepHistoryKey, keep);
    });
    auto *changes = new QAction(u"Changes since the read…"_s, this);
    connect(changes, &QAction::triggered, this, &MainWindow::showChanges);
    for (QAction *action : {showHistory, keepHistory, changes}) {
        addAction(action);
        ui->Command9->addAction(action);
    }
    if (!settingsProblem.isEmpty())
        showStatus(Messages::settingsFileUnused(settingsProblem));
}

bool MainWindow::openProfile(const QString &path)
{
    return m_profiles->open(path);
}

MainWindow::~MainWindow() = default;

void MainWindow::FillFieldLists()
{
    for (const Fields::Row &row : Fields::table()) {
        if (row.kind == Fields::Kind::List || row.kind == Fields::Kind::ChoiceList)
            appendItems(qobject_cast<QComboBox *>(m_fields->control(*row.field)),
                        Fields::items(row));
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    // A profile opened at start has given lists their texts, which are seen at once.
    fitLists(true);
    QWidget::showEvent(event);
}

void MainWindow::explainPosition()
{
    ui->Text2->setToolTip(FieldHelp::forPosition(ui->Text2->text()));
}

void MainWindow::fitLists(bool onlyShowingText)
{
    for (auto it = m_listsToFit.begin(); it != m_listsToFit.end();) {
        if (onlyShowingText && (*it)->currentText().isEmpty()) {
            ++it;
            continue;
        }
        fitFont(*it);
        it = m_listsToFit.erase(it);
    }
}

void MainWindow::LoadDefaults()
{
    loadFactoryDefaults(*m_fields);
    m_profiles->settingsReplaced();
    showStatus(Messages::defaultsLoaded());
    ui->Command1->setEnabled(true);
    ui->Command2->setEnabled(true);
}

void MainWindow::ScanPorts()
{
    // The list shows the ports that open now, and the chooser keeps the text the user left in it
    // (filling the list would otherwise select its first item). While a read, a write or an
    // exit holds the serial control, its port is not to be borrowed: the list stays as it was.
    const auto ports = m_session->ports();
    if (!ports)
        return;
    QLineEdit *edit = ui->CmbCommPort->lineEdit();
    const QString shown = ui->CmbCommPort->currentText();
    const int cursor = edit->cursorPosition();
    ui->CmbCommPort->clear();
    for (const Session::Port &port : *ports) {
        ui->CmbCommPort->addItem(port.name);
        ui->CmbCommPort->setItemData(ui->CmbCommPort->count() - 1,
                                     port.description.isEmpty()
                                         ? port.device
                                         : port.device + QLatin1Char('\n') + port.description,
                                     Qt::ToolTipRole);
    }
    ui->CmbCommPort->setCurrentIndex(-1);
    ui->CmbCommPort->setEditText(shown);
    edit->setCursorPosition(cursor);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->CmbCommPort && event->type() == QEvent::Paint) {
        // Painting is under way; the help is given, the lists are fitted and the ports scanned
        // once this paint has reached the screen.
        ui->CmbCommPort->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The help is read on hover or by a screen reader, never at the first sight.
                FieldHelp::install(this);
                explainPosition();
                fitLists(false);
                ScanPorts();
            },
            Qt::QueuedConnection);
    }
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
    // A read that brought its report, or was stopped while it may have been coming, has replaced
    // the settings in the fields.
    const Session::Error result = m_session->read();
    if (result == Session::Error::None || result == Session::Error::Stopped)
        m_profiles->settingsReplaced();
}

void MainWindow::Command2_Click()
{
    // The tracker may take forms of the position that the reading does not know, so a text that
    // does not read went out as it stands; the outcome of this write says so.
    const Session::Error result = m_session->write();
    const bool allSent =
        result == Session::Error::None || result == Session::Error::NotAcknowledged;
    if (!allSent || m_fields->checkState(Field::VirtualGps) != 1 ||
        AprsPosition::read(m_fields->text(Field::VirtualGpsPosition)).reads())
        return;
    QStringList lines = m_statusText.split(Messages::CrLf);
    lines.first() += u"（位置文本无法识别，照原样发送）"_s;
    if (lines.size() > 1)
        lines.last() += u" (the position text does not read; sent as it stands)"_s;
    showStatus(lines.join(Messages::CrLf));
}

bool MainWindow::saveSerialTrace(const QString &path)
{
    QString error;
    const QString shown = QDir::toNativeSeparators(path);
    if (!m_trace->save(path, &error)) {
        showStatus(u"串口记录无法保存："_s + shown + Messages::CrLf +
                   u"Cannot save the serial trace: "_s + shown + u": "_s + error);
        return false;
    }
    showStatus(u"串口记录已保存到 "_s + shown + Messages::CrLf + u"Serial trace saved to "_s +
               shown);
    return true;
}

void MainWindow::chooseAndSaveTrace()
{
    const QString name =
        u"norvo-trace-%1.txt"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s));
    const QString path =
        QFileDialog::getSaveFileName(this, u"Save serial trace"_s, QDir::home().filePath(name),
                                     u"Text files (*.txt);;All files (*)"_s);
    if (!path.isEmpty())
        saveSerialTrace(path);
}

void MainWindow::showHistory()
{
    HistoryDialog dialog(
        *m_history, [this](const QString &path) { return openProfile(path); }, this);
    dialog.exec();
}

void MainWindow::showChanges()
{
    const QString port = PortNames::applyRule(ui->CmbCommPort->currentText());
    const auto held = m_history->remembered(port);
    QString text;
    if (!held) {
        text = u"No tracker has been read on %1 since the program started."_s.arg(port);
    } else {
        Profile shown;
        shown.readFields(*m_fields);
        const QList<History::Change> changes = History::changes(*held, shown);
        QStringList lines;
        for (const History::Change &change : changes)
            lines.append(change.text());
        text =
            changes.isEmpty()
                ? u"A write changes nothing: the tracker on %1 holds these settings."_s.arg(port)
                : u"A write changes %1 setting(s) of the tracker on %2:\n\n"_s.arg(changes.size())
                          .arg(port) +
                      lines.join(u'\n');
    }
    QMessageBox box(QMessageBox::Information, u"Changes since the read"_s, text, QMessageBox::Ok,
                    this);
    box.setObjectName(u"changesSinceRead"_s);
    box.exec();
}

void MainWindow::setPosition()
{
    PositionDialog dialog(ui->Text2->text(), this);
    if (dialog.exec() == QDialog::Accepted && !dialog.text().isEmpty())
        m_fields->setText(Field::VirtualGpsPosition, dialog.text());
}

void MainWindow::Command3_Click()
{
    // After "No" nothing was sent: the display shows again what it showed before the question,
    // not the port opened for an exit that did not happen.
    const QString before = m_statusText;
    if (m_session->exit())
        close();
    else
        restoreStatus(before);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const QString before = m_statusText;
    if (m_session->close()) {
        event->accept();
    } else {
        event->ignore();
        restoreStatus(before);
    }
}

void MainWindow::restoreStatus(const QString &text)
{
    if (m_statusText != text)
        showStatus(text);
}

void MainWindow::Check6_Change()
{
    virtualGpsRule(*m_fields);
}

void MainWindow::Combo3_Click()
{
    transModeRule(*m_fields);
}

void MainWindow::Label20_Click()
{
    // The address comes from a file anyone may edit: only a web page is ever opened from it.
    const QUrl url(m_linkAddress, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
        !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

void MainWindow::showStatus(const QString &text)
{
    m_statusText = text;
    m_statusDisplay->show(text);
}

void MainWindow::setReadCaption(const QString &caption)
{
    // Its first letter is its access key, "Read Config" and "Stop" alike.
    ui->Command1->setText(u'&' + caption);
}

void MainWindow::showProgress(const QString &status, int attempt, int tries)
{
    Q_UNUSED(attempt);
    Q_UNUSED(tries);
    m_statusText = status;
    m_statusDisplay->showProgress(status);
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
    // Enter and Escape both keep the program running; only Yes ends it.
    QMessageBox box(QMessageBox::Question, windowTitle(), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString MainWindow::status() const
{
    return m_statusText;
}
