// SPDX-License-Identifier: GPL-3.0-or-later
// The status display: every message the program can show, in the box as the window lays it out.
#include "config/writechecks.h"
#include "config/writegroups.h"
#include "fakefields.h"
#include "session/messages.h"
#include "ui/mainwindow.h"
#include "ui/profileactions.h"
#include "ui/statusdisplay.h"

#include <functional>
#include <memory>
#include <QtTest>
#include <QtWidgets>

using namespace Qt::StringLiterals;

namespace {

// Messages break their lines with CR LF, while the box and its tool tip use a plain '\n'. The
// tests convert the message before they compare.
const QString CrLf = u"\r\n"_s;
// A cable named the way that stays the same whichever order cables are plugged in.
const QString ByIdPath =
    u"/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0"_s;
const QString SettingsPath = u"/home/radioamateur/.config/norvo-config/DURUzuv.ini"_s;

// Points COM1 to COM16 at a file that doesn't exist, so the window can't open a port of the
// machine the tests run on. `extra` is added behind these lines and so belongs to [PortMap] as
// well. An empty path means that the file couldn't be written.
QString writeSettings(const QTemporaryDir &dir, const QString &extra = {})
{
    const QString path = dir.filePath(u"DURUzuv.ini"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray text = "[PortMap]\r\n";
    for (int n = 1; n <= 16; ++n)
        text += "COM" + QByteArray::number(n) + '=' + dir.filePath(u"none"_s).toUtf8() + "\r\n";
    file.write(text + extra.toUtf8());
    return path;
}

// Starts from the factory defaults and lets `edit` spoil them, so that the message returned is
// about the spoiled field and not about one left blank.
QString preflight(const std::function<void(FakeFields &)> &edit)
{
    FakeFields fields;
    loadFactoryDefaults(fields);
    edit(fields);
    return preflightFailureMessage(fields);
}

// What the box shows must be the message itself, except that a run without blanks may have lost
// its middle to an ellipsis.
bool isMessageShortened(const QString &shown, const QString &whole)
{
    // Turns the shown text into a pattern: "/dev/…port0" becomes "/dev/\S*port0", with the pieces
    // escaped. \S* can't cross a blank or a line break, so an ellipsis that swallowed a whole word
    // and its neighbours doesn't match. The pattern is anchored, so text missing at either end
    // fails too.
    QString pattern;
    // A text that begins with the ellipsis splits into an empty first piece, which then needs \S*
    // in front of it; an ordinary first piece doesn't.
    for (const QString &part : shown.split(u'…'))
        pattern += (pattern.isEmpty() && !shown.startsWith(u'…') ? QString() : u"\\S*"_s) +
                   QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(whole).hasMatch();
}

// Plays a right click on the box and picks "Copy" from its menu.
void copyByMenu(QLabel *label)
{
    // Queued before the click is sent, because the menu has to be answered while sendEvent is
    // still busy with it: the callers look at the clipboard as soon as this function returns.
    QTimer::singleShot(0, label, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // Takes the entry by its place, not its text, so "Copy" has to stay first in the menu.
        menu->actions().first()->trigger();
        menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &click);
}

} // namespace

// One window serves all rows of everyMessageFits, so its box is measured at the size the real
// layout gives it. The test for the long path builds a second window, since it needs a port map of
// its own.
class TestStatusDisplay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    // Belongs to the window, so it must not be used once cleanupTestCase has destroyed that.
    QLabel *m_label = nullptr;

private slots:
    void initTestCase()
    {
        m_window = std::make_unique<MainWindow>(writeSettings(m_dir));
        m_window->show();
        // The size of the box is settled only when the window is laid out and shown; measuring
        // earlier would compare the messages with the wrong room.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_label = m_window->findChild<QLabel *>(u"Label19"_s);
        QVERIFY(m_label);
        QVERIFY(m_label->findChild<StatusDisplay *>());
    }
    void cleanupTestCase() { m_window.reset(); }

    // Builds each message with the program's own functions, so a change to a wording is measured
    // without touching this list. Where a message takes a path, port or reason, the rows use long
    // ones as well as short.
    void everyMessageFits_data()
    {
        QTest::addColumn<QString>("message");
        using E = SerialControl::Error;

        // Goes through the numbers one by one, because the width of the text changes with the
        // digits.
        for (int n = 1; n <= 20; ++n)
            QTest::addRow("try %d", n) << Messages::progress(n, 20);
        QTest::newRow("connection fails") << Messages::connectionFails(20);
        QTest::newRow("connection fails, choice not saved")
            << Messages::connectionFails(20, SettingsPath);
        QTest::newRow("connected") << Messages::connected();
        // The outcome with the settings path is the longer one: it adds that the chosen port
        // couldn't be saved.
        for (const bool came : {true, false}) {
            QTest::addRow("read outcome %d", came) << Messages::readOutcome(came);
            QTest::addRow("read outcome %d, choice not saved", came)
                << Messages::readOutcome(came, SettingsPath);
        }
        QTest::newRow("read stopped") << Messages::readStopped(false);
        QTest::newRow("read stopped, partly") << Messages::readStopped(true);
        QTest::newRow("transfer running") << Messages::transferRunning();
        QTest::newRow("port opening") << Messages::portOpening(u"COM16"_s);
        QTest::newRow("writing") << Messages::writing();
        QTest::newRow("write acknowledged") << Messages::writeOutcome(true);
        QTest::newRow("write not acknowledged") << Messages::writeOutcome(false);
        QTest::newRow("write changed nothing") << Messages::writeOutcome(true, 0);
        QTest::newRow("write changed 17") << Messages::writeOutcome(true, 17);
        // The longest reasons the system gives for a file it cannot write.
        for (const QString &problem :
             {u"No space left on device"_s, u"Permission denied"_s, u"no folder"_s,
              u"Read-only file system"_s, u"Disk quota exceeded"_s}) {
            QTest::addRow("read, history not kept: %s", qPrintable(problem))
                << Messages::readOutcome(true, {}, problem);
            QTest::addRow("read, choice and history not kept: %s", qPrintable(problem))
                << Messages::readOutcome(true, SettingsPath, problem);
            QTest::addRow("write, history not kept: %s", qPrintable(problem))
                << Messages::writeOutcome(true, -1, problem);
            QTest::addRow("write changed 17, history not kept: %s", qPrintable(problem))
                << Messages::writeOutcome(true, 17, problem);
        }
        QTest::newRow("defaults loaded") << Messages::defaultsLoaded();
        const QList<ProfileError> longTexts = {
            {u"club.norvo"_s, 11, u"StatusText"_s, {}},
            {u"club.norvo"_s, 12, u"CommentText"_s, {}},
        };
        // Several keys at once, together with two texts that are too long, make the loading
        // message carry both kinds of remark.
        const QStringList unknownKeys = {u"Callsgn"_s, u"Frequncy"_s, u"VirtualGpsPositon"_s,
                                         u"Remark"_s, u"Antenna"_s};
        QTest::newRow("profile loaded") << ProfileMessages::loaded(u"DL1ABC-10.norvo"_s, {}, {});
        QTest::newRow("profile loaded, unknown keys and long texts")
            << ProfileMessages::loaded(u"DL1ABC-10 club station.norvo"_s, unknownKeys, longTexts);
        QTest::newRow("profile saved, long texts")
            << ProfileMessages::saved(SettingsPath, longTexts);
        QTest::newRow("settings file unused")
            << Messages::settingsFileUnused(SettingsPath + u" cannot be read: Permission denied"_s);

        const auto groups = writeGroups();
        // The index serves as the number of groups sent before: failing at the first group means 0
        // sent, at the third 2.
        for (int sent = 0; sent < int(groups.size()); ++sent) {
            const QString label = groups[sent].label;
            QTest::addRow("unsendable %s", qPrintable(label))
                << Messages::writeUnsendable(label, sent);
            QTest::addRow("send failed %s", qPrintable(label))
                << Messages::writeSendFailed(label, u"COM16"_s, sent);
        }

        for (const WriteCheck check :
             {WriteCheck::DelayTime, WriteCheck::Offsets, WriteCheck::Frequency,
              WriteCheck::DigiPathItem, WriteCheck::PttDelayItem, WriteCheck::SymbolTableItem,
              WriteCheck::OutputModeChosen, WriteCheck::TransModeItem}) {
            QTest::addRow("check %d", int(check)) << checkFailureMessage(check);
            // The same check as in the row before, but with its message set inside the one for a
            // write that stopped under way, which makes it longer.
            QTest::addRow("check %d during the write", int(check))
                << Messages::writeCheckFailed(checkFailureMessage(check, false), 12);
        }
        // Each entry spoils one field. '中' has no place in Latin-1, and the twenty-digit SSID is
        // too large even for a 64-bit integer, so it tests a number that can't be converted as
        // well as one out of range.
        const struct
        {
            const char *name;
            Field field;
            QString text;
        } spoiled[] = {
            {"callsign", Field::Callsign, u"中"_s},
            {"ssid not a number", Field::Ssid, u"nine"_s},
            {"ssid out of range", Field::Ssid, u"98765432109876543210"_s},
            {"symbol", Field::SymbolCode, u"中"_s},
            {"status", Field::StatusText, u"中"_s},
            {"comment", Field::CommentText, u"中"_s},
            {"position", Field::VirtualGpsPosition, u"中"_s},
        };
        for (const auto &s : spoiled) {
            QTest::addRow("preflight %s", s.name) << preflight([&s](FakeFields &f) {
                // Switched on in all these rows, so that the row for the position is judged with
                // the virtual position in use.
                f.setCheckState(Field::VirtualGps, 1);
                f.setText(s.field, s.text);
            });
        }

        // The reasons a port can give, as finished message parts. The loops below combine the 14
        // of them with two device paths, which makes 28 rows.
        const struct
        {
            const char *name;
            Messages::Reason reason;
        } reasons[] = {
            {"no port number", Messages::reasonFor(E::NoPortNumber, {})},
            {"no such device", Messages::reasonFor(E::NoSuchDevice, {})},
            {"busy", Messages::reasonFor(E::Busy, {})},
            {"permission denied", Messages::reasonFor(E::PermissionDenied, {})},
            {"group to join", Messages::permissionDenied(u"dialout"_s, false)},
            {"group joined", Messages::permissionDenied(u"dialout"_s, true)},
            {"gone", Messages::reasonFor(E::Gone, {})},
            {"bad settings", Messages::reasonFor(E::BadSettings, {})},
            {"other", Messages::reasonFor(E::Other, u"Input/output error"_s)},
            {"not a serial port", Messages::reasonFor(E::NotSerialPort, {})},
            {"locked", Messages::lockedBy(u"/var/lock/LCK..ttyUSB0"_s, 4194303)},
            {"stale lock", Messages::lockedBy(u"/var/lock/LCK..ttyUSB0"_s, 0)},
            {"bad par0", Messages::badSetting(u"par0"_s)},
            {"bad InBuff", Messages::badSetting(u"InBuff"_s)},
        };
        // A short path and one without a blank for most of a line. The second can't be wrapped at
        // a word, which is the case the ellipsis is for.
        for (const QString &device : {u"/dev/ttyUSB0"_s, ByIdPath}) {
            for (const auto &r : reasons) {
                QTest::addRow("open %s, %s", r.name, qPrintable(device))
                    << Messages::portProblem(u"COM1"_s, device, r.reason);
            }
            QTest::addRow("failed while open, %s", qPrintable(device))
                << Messages::portFailed(u"COM1"_s, device, Messages::reasonFor(E::Gone, {}));
            // Puts the port's failure inside the message for a broken write, so that the long path
            // has to share the box with still more text.
            QTest::addRow("failed during a write, %s", qPrintable(device))
                << Messages::writeLineDropped(
                       Messages::portFailed(u"COM16"_s, device, Messages::reasonFor(E::Gone, {})),
                       15, 16);
        }
        // No device is passed, so the reason has to name the settings file where an entry is
        // missing.
        QTest::newRow("no device mapped")
            << Messages::portProblem(u"COM20"_s, {}, Messages::noDevice(u"COM20"_s, SettingsPath));
        QTest::newRow("no port chosen") << Messages::portProblem({}, {}, Messages::noPortChosen());
        QTest::newRow("port name unusable")
            << Messages::portProblem(u"COMX"_s, {}, Messages::portNameUnusable());
    }

    void everyMessageFits()
    {
        QFETCH(QString, message);
        QString whole = message;
        whole.replace(CrLf, u"\n"_s);
        m_label->findChild<StatusDisplay *>()->show(message);

        // The tool tip has to keep the full message whatever the box had to leave out.
        QCOMPARE(m_label->toolTip(), whole);
        const QString shown = m_label->text();
        QVERIFY2(isMessageShortened(shown, whole), qPrintable(shown));
        // Shrinking the font is allowed, but only down to this size; beyond that the text must be
        // shortened instead.
        QVERIFY2(m_label->font().pointSizeF() >= StatusDisplay::SmallestPointSize,
                 qPrintable(QString::number(m_label->font().pointSizeF())));
        const QRect room = m_label->contentsRect();
        // Measured for its width: a run without blanks can't be wrapped and would stick out at the
        // side even if the height is right.
        const QRect needed =
            QFontMetrics(m_label->font())
                .boundingRect(room, Qt::TextWordWrap | m_label->alignment(), shown);
        // heightForWidth includes the frame and margins, so the difference between the label and
        // its contents is taken off. With a label 100 high, contents of 96 and an answer of 90,
        // the text needs 86 of the 96.
        const int height =
            m_label->heightForWidth(m_label->width()) - (m_label->height() - room.height());
        QVERIFY2(needed.width() <= room.width() && height <= room.height(),
                 qPrintable(u"%1 x %2 at %3 pt needed, %4 x %5 there: %6"_s.arg(needed.width())
                                .arg(height)
                                .arg(m_label->font().pointSizeF())
                                .arg(room.width())
                                .arg(room.height())
                                .arg(shown)));
    }

    // The real road: a write to a port mapped to a long path that does not exist.
    void longPathShortenedWholeMessageKept()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows ports are their own devices: there is no port map");
#endif
        QTemporaryDir dir;
        // Drops the leading slash, since filePath takes a name relative to the folder. The result
        // is longer still than the original path, and nothing exists there.
        const QString device = dir.filePath(ByIdPath.mid(1));
        MainWindow window(writeSettings(dir, u"COM20="_s + device + u"\r\n"_s));
        auto *label = window.findChild<QLabel *>(u"Label19"_s);
        // Valid values in the fields let the write get past its checks and as far as opening the
        // port.
        window.LoadDefaults();
        window.findChild<QComboBox *>(u"CmbCommPort"_s)->setEditText(u"COM20"_s);
        window.findChild<QPushButton *>(u"Command2"_s)->click();

        QString whole = window.status();
        whole.replace(CrLf, u"\n"_s);
        // The path occurs twice, once before a full-width bracket and once before a plain one, and
        // both must be complete in the stored message.
        QVERIFY2(whole.contains(device + u"）"_s) && whole.contains(device + u")"_s),
                 qPrintable(whole));
        QCOMPARE(label->toolTip(), whole);
        // Makes sure that the box really did shorten the path; otherwise the copy below would
        // prove nothing.
        QVERIFY2(!label->text().contains(device) && label->text().contains(u'…'),
                 qPrintable(label->text()));
        QVERIFY(isMessageShortened(label->text(), whole));

        // Cleared so that text left from earlier can't pass for a copy.
        QGuiApplication::clipboard()->clear();
        copyByMenu(label);
        // With nothing selected, the copy gives the whole message and not the shortened text in
        // the box.
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);
        // With a selection, just that part is copied. The first four characters lie before the
        // shortened path, so they are the same in both texts.
        label->setSelection(0, 4);
        copyByMenu(label);
        QCOMPARE(QGuiApplication::clipboard()->text(), whole.left(4));
    }
};

QTEST_MAIN(TestStatusDisplay)
#include "tst_statusdisplay.moc"
