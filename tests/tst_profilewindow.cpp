// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files in the real window: saving and opening through the actions and Qt's file
// dialogs, dropping a file, the context menu, and what an opened file does to the fields.
#include "config/profile.h"
#include "ui/mainwindow.h"
#include "ui/profileactions.h"

#include <memory>
#include <QtTest>
#include <QtWidgets>

using namespace Qt::StringLiterals;

namespace {

// Every port the scan tries points at a missing device, so the window never touches the
// machine's serial ports.
QString writeSettings(const QTemporaryDir &dir)
{
    // The path lies in the test's own temporary directory, so a window that writes to its settings
    // file changes nothing that outlives the test. An empty return means the file could not be
    // opened.
    const QString path = dir.filePath(u"DURUzuv.ini"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // COM7 serves as a marker in later tests: it has to show up in CmbCommPort, stay in this file
    // after a save has added its own section, and stay out of a saved profile.
    QByteArray text = "[DURUzuv]\npar5=COM7\n[PortMap]\n";
    // Gives the keys COM1 to COM16 the same value, a path named "none" that no test creates, so
    // opening any of these ports fails.
    for (int n = 1; n <= 16; ++n)
        text += "COM" + QByteArray::number(n) + '=' + dir.filePath(u"none"_s).toUtf8() + '\n';
    // The QFile is destroyed on return, which flushes and closes it before the caller hands the
    // path to the window.
    file.write(text);
    return path;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // True only if the file opened and took all the bytes, so a short write counts as a failure.
    // WriteOnly empties an existing file first.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file; the caller cannot
    // tell the two apart.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename T> T *control(const QWidget &window, const char *name)
{
    // Searches the whole widget tree by object name and type. It gives null when either does not
    // match, which text() uses to tell line edits from combo boxes; other callers use the pointer
    // at once, so the name has to be right.
    return window.findChild<T *>(QString::fromLatin1(name));
}

// Finds an action by its exact visible text, including the "…" character, and gives null if there
// is none. Changing a menu text in the window therefore means changing it in these tests too.
QAction *actionNamed(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Answers the next file dialog with a file, and notes how the dialog was set up.
class DialogAnswerer : public QObject
{
public:
    // Has to exist before the action is triggered: the tests expect the dialog to be over when
    // trigger() returns, so the answer must come from a timer that fires while the dialog is open.
    explicit DialogAnswerer(const QString &answer) : m_answer(answer)
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            // The cast gives null when no modal widget is open or when it is something other than
            // a QFileDialog. The timer then simply tries again 10 ms later.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Noted once; the answer is given again until the dialog takes it.
            if (!answered) {
                // The dialog's state is copied before the name is typed below, because typing
                // would replace the file name that the program offered.
                acceptMode = dialog->acceptMode();
                folder = dialog->directory().absolutePath();
                // value(0) gives an empty string for an empty list, where at(0) would stop the
                // program.
                offered = dialog->selectedFiles().value(0);
                answered = true;
            }
            // Typed into the name box, as a user does.
            if (auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s))
                name->setText(m_answer);
            // QFileDialog declares accept() as protected, so it is called by name through the
            // meta-object. The dialog stays open if it does not take the name, and the next tick
            // tries again.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Polling goes on until this object is destroyed. Tests that open two dialogs give each
        // answerer a scope of its own, so the first cannot answer the second dialog.
        m_poll.start();
    }

    bool answered = false;
    // The starting value is also what an open dialog reports, so comparing it with AcceptOpen does
    // not by itself show that a dialog appeared; folder or answered does.
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QString folder;
    QString offered;

private:
    QString m_answer;
    QTimer m_poll;
};

// Like a file manager's drag: a file:// address, and its path as plain text too.
void dropFile(QWidget *target, const QString &path)
{
    // The events keep only a pointer to this object. It may live on the stack because sendEvent()
    // returns after the event has been handled.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    mime.setText(path);
    const QPointF at = QPointF(target->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    // A failed QVERIFY leaves this helper only. The drop is then not sent, but the calling test
    // runs on, already marked as failed.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// Sets some of the fields and leaves others out, Frequency among them, so tests can see which
// fields stay as they were. The quotes keep the blanks around the status text, and Remark is a key
// the program does not recognise but writes out again.
const QByteArray changedProfile = "[File]\n"
                                  "Format=1\n"
                                  "[Tracker]\n"
                                  "Callsign=DL1ABC\n"
                                  "Ssid=10\n"
                                  "StatusText=\" Grüße \"\n"
                                  "LongitudeOffset=-16\n"
                                  "LatitudeOffset=45\n"
                                  "OutputMode=UI Out\n"
                                  "Remark=kept\n";

} // namespace

// Qt Test runs the private slots as tests, once per row where a function with the suffix _data
// exists. Each test builds its own window with fresh(), and cleanup() takes it down again, so no
// state passes from one test or row to the next.
class TestProfileWindow : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so that it is destroyed after it: the settings file and its
    // folder are still there while the window closes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    QString m_settings;

    // Builds a window on a new directory with a new settings file. text(), path() and actions()
    // all work on what this call made, so a test has to call it first.
    MainWindow &fresh()
    {
        // The old window goes before its directory is replaced on the next line, which deletes
        // that directory from the disk.
        m_window.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = writeSettings(*m_dir);
        m_window = std::make_unique<MainWindow>(m_settings);
        return *m_window;
    }
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Works for line edits and combo boxes. The name has to belong to one of the two, since the
    // combo box is used without a null check.
    QString text(const char *name) const
    {
        if (auto *edit = control<QLineEdit>(*m_window, name))
            return edit->text();
        return control<QComboBox>(*m_window, name)->currentText();
    }
    // Gives tests the object behind the menu entries, so they can save and open a path directly,
    // without going through a dialog.
    ProfileActions &actions() const { return *m_window->findChild<ProfileActions *>(); }

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // the test returned early.
    void cleanup()
    {
        m_window.reset();
        m_dir.reset();
    }

    void actionsOnTheWindowAndItsBackground();
    void saveThenOpenThroughDialogs();
    void openFillsFieldsAsLoadDefaultDoes();
    void openRunsTheRules_data();
    void openRunsTheRules();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void droppedFileOpens();
    void savingFailsVisibly();
    void openSaysWhatItDidNotTake_data();
    void openSaysWhatItDidNotTake();
    void savingKeepsWhatTheTrackerReported();
    void extrasBelongToTheirFile_data();
    void extrasBelongToTheirFile();
    void firstDialogOpensInDocuments_data();
    void firstDialogOpensInDocuments();
};

void TestProfileWindow::actionsOnTheWindowAndItsBackground()
{
    MainWindow &window = fresh();
    QAction *save = actionNamed(window.actions(), u"Save settings to file…"_s);
    QAction *open = actionNamed(window.actions(), u"Open settings file…"_s);
    QVERIFY(save && open);
    QCOMPARE(save->shortcut(), QKeySequence(u"Ctrl+S"_s));
    QCOMPARE(open->shortcut(), QKeySequence(u"Ctrl+O"_s));

    // Command9 is a button as large as the window, as the geometry check below shows. A right
    // click on the background lands on it, so it needs the menu as well as the window.
    auto *background = control<QPushButton>(window, "Command9");
    // With this policy Qt builds the context menu from the widget's own action list, so the order
    // of that list is the order of the menu.
    QCOMPARE(background->contextMenuPolicy(), Qt::ActionsContextMenu);
    // The serial trace's entry follows the settings files'.
    QAction *trace = actionNamed(window.actions(), u"Save serial trace…"_s);
    QVERIFY(trace);
    // So do the history's.
    QAction *history = actionNamed(window.actions(), u"History…"_s);
    QAction *keep = actionNamed(window.actions(), u"Keep every read in the history"_s);
    QAction *changes = actionNamed(window.actions(), u"Changes since the read…"_s);
    QVERIFY(history && keep && changes);
    // Compares the whole list in order, so a new, removed or moved menu entry fails here until
    // this line follows.
    QCOMPARE(background->actions(), (QList<QAction *>{save, open, trace, history, keep, changes}));
    QCOMPARE(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    // Nothing of the fixed layout moved.
    QCOMPARE(window.geometry().size(), QSize(345, 545));
    QCOMPARE(background->geometry(), QRect(0, 0, 345, 545));

    // The keys reach the actions from a focused text box.
    window.show();
    // Shortcuts are matched against the active window, so the key press has to wait until the
    // window system has activated this one.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    control<QLineEdit>(window, "Text1")->setFocus();
    // The spy and the answerer are both set up before the key press, because Ctrl+S opens the save
    // dialog at once and the key click does not return until it is answered.
    QSignalSpy saved(save, &QAction::triggered);
    DialogAnswerer answerer(path(u"keys.norvo"_s));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saved.count(), 1);
}

void TestProfileWindow::saveThenOpenThroughDialogs()
{
    MainWindow &window = fresh();
    control<QPushButton>(window, "Command0")->click();
    // This callsign has a zero where the one from "Load Default" has the letter O. The later
    // checks on Text1 rely on that difference to tell the opened value from the default.
    control<QLineEdit>(window, "Text1")->setText(u"N0CALL"_s);
    control<QComboBox>(window, "Combo5")->setEditText(u"10"_s);
    // The outer blanks and the accents test quoting and encoding: both have to survive the way
    // into the file and back.
    control<QLineEdit>(window, "Text6")->setText(u"  à l'été  "_s);

    const QString file = path(u"backup.norvo"_s);
    {
        DialogAnswerer answerer(file);
        actionNamed(window.actions(), u"Save settings to file…"_s)->trigger();
        QCOMPARE(answerer.acceptMode, QFileDialog::AcceptSave);
        // The offered name is built from two fields: N0CALL in Text1 and 10 in Combo5 give
        // N0CALL-10.norvo.
        QCOMPARE(QFileInfo(answerer.offered).fileName(), u"N0CALL-10.norvo"_s);
    }
    const QByteArray saved = readFile(file);
    QVERIFY2(saved.contains("\nCallsign=N0CALL\nSsid=10\n"), saved.constData());
    // The expected bytes spell the text in UTF-8, where à is c3 a0 and é is c3 a9, with the two
    // blanks on either side kept inside the quotes.
    QVERIFY2(saved.contains("\nStatusText=\"  \xc3\xa0 l'\xc3\xa9t\xc3\xa9  \"\n"),
             saved.constData());
    // The chosen port belongs to this machine's settings, not to the tracker's, so it must not
    // travel with a saved file.
    QVERIFY(!saved.contains("COM7"));
    QVERIFY(!saved.contains("Norvo CONFIG By Vemrak"));
    // The display shows the path with the platform's own separators, while QTemporaryDir gives
    // forward slashes.
    const QString shown = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    QCOMPARE(window.status(), u"设置已保存到 "_s + shown + u"\r\nSettings saved to "_s + shown);
    // The folder is remembered in a section of its own.
    const QByteArray settings = readFile(m_settings);
    QVERIFY2(settings.contains("[Files]\nLastFolder=" + m_dir->path().toUtf8() + '\n'),
             settings.constData());
    // Remembering the folder rewrites the settings file, which must leave the section that was
    // there before unchanged.
    QVERIFY(settings.contains("[DURUzuv]\npar5=COM7\n"));

    // Puts the default callsign back, so that finding N0CALL afterwards proves the file was really
    // read.
    control<QPushButton>(window, "Command0")->click();
    QCOMPARE(text("Text1"), u"NOCALL"_s);
    {
        DialogAnswerer answerer(file);
        actionNamed(window.actions(), u"Open settings file…"_s)->trigger();
        QCOMPARE(answerer.acceptMode, QFileDialog::AcceptOpen);
        QCOMPARE(answerer.folder, m_dir->path());
    }
    QCOMPARE(text("Text1"), u"N0CALL"_s);
    QCOMPARE(text("Combo5"), u"10"_s);
    QCOMPARE(text("Text6"), u"  à l'été  "_s);
    QCOMPARE(window.status(),
             u"设置文件读取成功：backup.norvo\r\nSettings loaded from backup.norvo"_s);
}

void TestProfileWindow::openFillsFieldsAsLoadDefaultDoes()
{
    MainWindow &window = fresh();
    auto *write = control<QPushButton>(window, "Command2");
    // Writing is disabled in a new window whose fields nothing has filled yet; opening a file has
    // to enable it, as checked below.
    QVERIFY(!write->isEnabled());
    // Stands for a version that an earlier read reported. It is set before the file is opened, to
    // show that opening leaves the label alone.
    control<QLabel>(window, "Label17")->setText(u"NORVO 2.1"_s);

    const QString file = path(u"club.norvo"_s);
    QVERIFY(writeFile(file, changedProfile));
    // As `norvo-config FILE` opens it.
    QVERIFY(window.openProfile(file));
    QVERIFY(write->isEnabled());
    QCOMPARE(text("Text1"), u"DL1ABC"_s);
    QCOMPARE(text("Combo5"), u"10"_s);
    QCOMPARE(text("Text6"), u" Grüße "_s);
    QCOMPARE(text("Combo6"), u"-16"_s);
    QCOMPARE(text("Combo4"), u"45"_s);
    QVERIFY(control<QRadioButton>(window, "Option2_2")->isChecked());
    // Fields the file leaves out keep what they showed; the tracker's version is no field.
    QCOMPARE(text("Text3"), QString());
    QCOMPARE(control<QLabel>(window, "Label17")->text(), u"NORVO 2.1"_s);
    QCOMPARE(text("CmbCommPort"), u"COM7"_s);

    // Saved again, the key this program does not know is still there.
    const QString again = path(u"again.norvo"_s);
    // Saves to a new path, so the Remark line found there can only come from what the window kept
    // of the opened file.
    QVERIFY(actions().save(again));
    QVERIFY(readFile(again).contains("\nRemark=kept\n"));
}

void TestProfileWindow::openRunsTheRules_data()
{
    // The first two rows differ only in VirtualGps: switched on, it enables Text2 and Text10 and
    // disables Text4, Text7, Combo3, Check1 and Check5; switched off, it does the opposite. The
    // last row leaves VirtualGps off, where Check5 would be enabled, so the lock alone has to
    // account for the disabled box.
    QTest::addColumn<QByteArray>("tracker");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");

    QTest::newRow("virtual gps on")
        << QByteArray("VirtualGps=1\nTransMode=Smart\n") << QStringList{u"Text2"_s, u"Text10"_s}
        << QStringList{u"Text4"_s, u"Text7"_s, u"Combo3"_s, u"Check1"_s, u"Check5"_s, u"Combo7"_s};
    QTest::newRow("smart mode, virtual gps off")
        << QByteArray("VirtualGps=0\nTransMode=Smart\n")
        << QStringList{u"Text4"_s, u"Text7"_s, u"Combo3"_s, u"Check1"_s, u"Check5"_s}
        << QStringList{u"Text2"_s, u"Text10"_s};
    QTest::newRow("save power locked") << QByteArray("SavePower=locked\nVirtualGps=0\n")
                                       << QStringList{u"Check2"_s} << QStringList{u"Check5"_s};
}

void TestProfileWindow::openRunsTheRules()
{
    QFETCH(QByteArray, tracker);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);

    MainWindow &window = fresh();
    // Fills the fields with the defaults first, so that a row only has to name the keys its rule
    // depends on.
    control<QPushButton>(window, "Command0")->click();
    const QString file = path(u"rules.norvo"_s);
    QVERIFY(writeFile(file, "[File]\nFormat=1\n[Tracker]\n" + tracker));
    QVERIFY(actions().open(file));
    for (const QString &name : enabled)
        QVERIFY2(window.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!window.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    // A locked switch shows the third state, neither on nor off, in addition to being disabled.
    if (tracker.contains("locked"))
        QCOMPARE(control<QCheckBox>(window, "Check5")->checkState(), Qt::PartiallyChecked);
}

void TestProfileWindow::badFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("where"); // as the English line names it

    QTest::newRow("wrong switch on the last line")
        << QByteArray("[File]\nFormat=1\n[Tracker]\nCallsign=DL1ABC\nMicE=yes\n")
        << u"bad.norvo:5: MicE: "_s;
    QTest::newRow("newer format") << QByteArray("[File]\nFormat=3\n[Tracker]\nCallsign=DL1ABC\n")
                                  << u"bad.norvo:2: Format: "_s;
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                            << u"bad.norvo:1: "_s;
}

void TestProfileWindow::badFileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, where);

    MainWindow &window = fresh();
    const QString file = path(u"bad.norvo"_s);
    QVERIFY(writeFile(file, bytes));
    QVERIFY(!actions().open(file));
    QCOMPARE(text("Text1"), QString());
    QVERIFY(!control<QPushButton>(window, "Command2")->isEnabled());
    const QStringList lines = window.status().split(u"\r\n"_s);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(u"设置文件无法读取：bad.norvo"_s), qPrintable(lines[0]));
    // Cutting the 9 characters of "bad.norvo" leaves the directory with its slash, and the row's
    // text continues from there, for example with "bad.norvo:5: MicE: ".
    QVERIFY2(lines[1].startsWith(u"Cannot open "_s + file.left(file.size() - 9) + where),
             qPrintable(lines[1]));
    // A failed file is not remembered as the place to start from.
    QVERIFY(!readFile(m_settings).contains("[Files]"));
}

void TestProfileWindow::droppedFileOpens()
{
    MainWindow &window = fresh();
    const QString file = path(u"dropped.norvo"_s);
    QVERIFY(writeFile(file, changedProfile));

    // On a text box the file opens; its path does not become the box's text.
    auto *callsign = control<QLineEdit>(window, "Text1");
    dropFile(callsign, file);
    QCOMPARE(callsign->text(), u"DL1ABC"_s);
    QVERIFY2(window.status().endsWith(u"Settings loaded; keys not recognised: Remark"_s),
             qPrintable(window.status()));

    // Overwrites the callsign so that the second drop has something visible to change.
    control<QLineEdit>(window, "Text1")->setText(u"OTHER"_s);
    dropFile(control<QPushButton>(window, "Command9"), file);
    QCOMPARE(callsign->text(), u"DL1ABC"_s);
    dropFile(control<QWidget>(window, "Frame10"), file);
}

void TestProfileWindow::savingFailsVisibly()
{
    MainWindow &window = fresh();
    // The folder "missing" does not exist. Saving has to fail and return false, not create the
    // folder.
    const QString file = path(u"missing/folder.norvo"_s);
    QVERIFY(!actions().save(file));
    QVERIFY2(window.status().startsWith(u"设置文件无法保存\r\nCannot save settings: "_s + file),
             qPrintable(window.status()));
}

// The rest of the file is taken; the display names the keys that name no field and the texts
// longer than their boxes.
void TestProfileWindow::openSaysWhatItDidNotTake_data()
{
    // Frequency appears in each row to show that a good key is still taken beside a bad one. With
    // five unknown keys only the first two are named and the rest counted, so A to E give "A, B
    // +3".
    QTest::addColumn<QByteArray>("tracker");
    QTest::addColumn<QString>("notes"); // Chinese, then English, after the file's name

    QTest::newRow("a misspelt key") << QByteArray("Callsgn=DL2XYZ\nFrequency=430.0000\n")
                                    << u"；有未识别的键|; keys not recognised: Callsgn"_s;
    QTest::newRow("five unknown keys")
        << QByteArray("A=1\nFrequency=430.0000\nB=2\nC=3\nD=4\nE=5\n")
        << u"；有未识别的键|; keys not recognised: A, B +3"_s;
    QTest::newRow("a status longer than its box")
        << QByteArray("StatusText=twenty characters long\nFrequency=430.0000\n")
        << u"；有长于输入框的文本|; longer than the box (14): StatusText"_s;
    QTest::newRow("both")
        << QByteArray("CommentText=\"  the comment of a club station\"\nFrequncy=438.5000\n"
                      "Frequency=430.0000\n")
        << u"；有未识别的键和长于输入框的文本|"
           u"; keys not recognised: Frequncy; longer than the box (14): CommentText"_s;
}

void TestProfileWindow::openSaysWhatItDidNotTake()
{
    QFETCH(QByteArray, tracker);
    QFETCH(QString, notes);

    MainWindow &window = fresh();
    // The defaults put NOCALL into Text1. It has to be there still after the file is opened, also
    // for the row with the misspelt Callsgn.
    control<QPushButton>(window, "Command0")->click();
    const QString file = path(u"notes.norvo"_s);
    QVERIFY(writeFile(file, "[File]\nFormat=1\n[Tracker]\n" + tracker));
    QVERIFY(actions().open(file));
    QCOMPARE(text("Text3"), u"430.0000"_s);
    QCOMPARE(text("Text1"), u"NOCALL"_s);
    const QStringList note = notes.split(u'|');
    // With a note added, the success line leaves out the file's name, unlike the plain one in
    // saveThenOpenThroughDialogs.
    QCOMPARE(window.status(), u"设置文件读取成功"_s + note[0] + u"\r\nSettings loaded"_s + note[1]);
}

// A read may leave a longer delay time in the box than a write sends: what the tracker reported
// is saved and opened again, said, and only the write refuses it. A comment longer than its box
// is written whole, and said.
void TestProfileWindow::savingKeepsWhatTheTrackerReported()
{
    MainWindow &window = fresh();
    control<QPushButton>(window, "Command0")->click();
    // Six characters where the message below gives the box's limit as 4. A program that cut the
    // text to fit would lose the last two.
    control<QLineEdit>(window, "Text10")->setText(u"012345"_s);
    const QString file = path(u"long.norvo"_s);
    QVERIFY(actions().save(file));
    QVERIFY(readFile(file).contains("\nDelayTime=012345\n"));
    const QString savedTo = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    QCOMPARE(window.status(), u"设置已保存到 "_s + savedTo + u"；有长于输入框的文本\r\n"_s +
                                  u"Settings saved to "_s + savedTo +
                                  u"; longer than the box (4): DelayTime"_s);
    // Replaces the long value by the default, so that the check after opening shows the file
    // brought it back.
    control<QPushButton>(window, "Command0")->click();
    QVERIFY(actions().open(file));
    QCOMPARE(text("Text10"), u"012345"_s);
    control<QPushButton>(window, "Command2")->click();
    QVERIFY2(window.status().contains(u"Delay Time Value Must be 0000-9999"_s),
             qPrintable(window.status()));

    // Brings the delay time back within its limit, so the note after the next save may name only
    // CommentText.
    control<QLineEdit>(window, "Text10")->setText(u"0120"_s);
    control<QLineEdit>(window, "Text7")->setText(u"A comment of 22 letters"_s);
    QVERIFY(actions().save(file));
    QVERIFY(readFile(file).contains("\nCommentText=A comment of 22 letters\n"));
    const QString shown = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    QCOMPARE(window.status(), u"设置已保存到 "_s + shown + u"；有长于输入框的文本\r\n"_s +
                                  u"Settings saved to "_s + shown +
                                  u"; longer than the box (14): CommentText"_s);
}

// What a file carries beyond the settings (unknown keys, other sections, comments) goes into
// another file only with the settings it came with.
void TestProfileWindow::extrasBelongToTheirFile_data()
{
    // A file that already exists keeps its own extras, whichever settings are saved over it. A new
    // file gets those of the opened file, unless "Load Default" has replaced the settings since;
    // then it gets none.
    QTest::addColumn<bool>("loadDefault"); // pressed after the file was opened
    QTest::addColumn<QString>("target");   // club.norvo (the file opened), new.norvo, other.norvo
    QTest::addColumn<QString>("extras");   // whose: club, other or none

    QTest::newRow("saved over itself") << false << u"club.norvo"_s << u"club"_s;
    QTest::newRow("saved as a new file") << false << u"new.norvo"_s << u"club"_s;
    QTest::newRow("saved over another file") << false << u"other.norvo"_s << u"other"_s;
    QTest::newRow("Load Default, saved as a new file") << true << u"new.norvo"_s << u"none"_s;
    QTest::newRow("Load Default, saved over the file") << true << u"club.norvo"_s << u"club"_s;
    QTest::newRow("Load Default, saved over another file")
        << true << u"other.norvo"_s << u"other"_s;
}

void TestProfileWindow::extrasBelongToTheirFile()
{
    QFETCH(bool, loadDefault);
    QFETCH(QString, target);
    QFETCH(QString, extras);

    MainWindow &window = fresh();
    // Both files carry a [Notes] section with an Owner key but different values, so the checks
    // also notice extras that come from the wrong file or were mixed.
    const QByteArray club = "; the club's backup\n[File]\nFormat=1\n[Tracker]\nCallsign=DL1ABC\n"
                            "Remark=kept\n[Notes]\nOwner=Club station, car 2\n";
    const QByteArray other = "[File]\nFormat=1\n[Tracker]\nCallsign=DL2XYZ\nAntenna=roof\n"
                             "[Notes]\nOwner=Car 3\n";
    QVERIFY(writeFile(path(u"club.norvo"_s), club));
    QVERIFY(writeFile(path(u"other.norvo"_s), other));
    QVERIFY(actions().open(path(u"club.norvo"_s)));
    if (loadDefault)
        control<QPushButton>(window, "Command0")->click();

    QVERIFY(actions().save(path(target)));

    const QByteArray saved = readFile(path(target));
    // The settings themselves always come from the window, so saving over other.norvo replaces its
    // DL2XYZ even though its extras stay.
    QVERIFY2(saved.contains(loadDefault ? "\nCallsign=NOCALL\n" : "\nCallsign=DL1ABC\n"),
             saved.constData());
    // The first entry has no leading line break, since a comment at the very top of the file has
    // no line before it.
    const QList<QByteArray> clubExtras{"; the club's backup\n", "\nRemark=kept\n",
                                       "\n[Notes]\nOwner=Club station, car 2\n"};
    const QList<QByteArray> otherExtras{"\nAntenna=roof\n", "\n[Notes]\nOwner=Car 3\n"};
    // The comparison works both ways: the lines have to be there when the row names their owner
    // and must be missing otherwise. With "none", both loops demand that they are missing.
    for (const QByteArray &line : clubExtras)
        QVERIFY2(saved.contains(line) == (extras == u"club"), saved.constData());
    for (const QByteArray &line : otherExtras)
        QVERIFY2(saved.contains(line) == (extras == u"other"), saved.constData());
}

void TestProfileWindow::firstDialogOpensInDocuments_data()
{
    QTest::addColumn<bool>("documentsExist");
    QTest::newRow("Documents") << true;
    QTest::newRow("no Documents folder: the home folder") << false;
}

// Before any file was opened or saved, the dialogs start where the user keeps documents.
void TestProfileWindow::firstDialogOpensInDocuments()
{
    QFETCH(bool, documentsExist);
    MainWindow &window = fresh();
    control<QPushButton>(window, "Command0")->click();
    // Lies inside the test's temporary directory, so cleanup() removes it along with everything
    // else.
    const QString home = path(u"home"_s);
    QVERIFY(QDir().mkpath(home));
    if (documentsExist)
        QVERIFY(QDir().mkpath(home + u"/Documents"_s));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // qgetenv() gives an empty array both for an unset and for an empty variable, so whether it
    // was set is noted separately for restoring.
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // Runs on any way out, including the early return of a failed check, so the tests that follow
    // get the real home folder back.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    qputenv("HOME", QFile::encodeName(home));
    // On Linux, Qt looks in the configuration folder for a user's own choice of document folders.
    // Pointing it to a folder that does not exist keeps the real user's choice out of the result.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + u"/.config"_s));

    DialogAnswerer answerer(path(u"first.norvo"_s));
    actionNamed(window.actions(), u"Save settings to file…"_s)->trigger();
    QVERIFY(answerer.answered);
    // The system's place for documents: under the home given above on Linux; on Windows the
    // shell's own folder, which a changed HOME does not move.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(answerer.folder, QFileInfo::exists(documents) ? documents : QDir::homePath());
    // Where the changed HOME takes effect, this makes sure that the row really tested its case;
    // elsewhere the system's own folder decides and there is nothing to compare.
    if (QDir::homePath() == home)
        QCOMPARE(QFileInfo::exists(documents), documentsExist);
    QVERIFY(QFile::exists(path(u"first.norvo"_s)));
}

QTEST_MAIN(TestProfileWindow)
#include "tst_profilewindow.moc"
