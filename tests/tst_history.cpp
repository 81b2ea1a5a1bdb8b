// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing lost on the tracker: every read and write kept in the history, end to end with the real
// window and norvo-cli against the simulator, and the history's bound.
#include "session/history.h"
#include "ui/mainwindow.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString CrLf = u"\r\n"_s;
const QString NotKept = u"history not kept"_s;

// What one norvo-cli process left behind. A run that never started, crashed or timed out keeps
// status -1, a value no expected exit status here uses, so a comparison with 0, 1, 2 or 3 fails.
struct Run
{
    int status = -1;
    QByteArray out;
    QString err;
};

// norvo-cli with the history in historyDir.
Run cli(const QStringList &args, const QString &historyDir)
{
    // The child starts from the test's own environment with three changes. LC_ALL would override
    // LANG, so it is removed; the expected texts hold characters such as "→" and are decoded as
    // UTF-8.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(History::FolderVariable), historyDir);
    environment.insert(u"LANG"_s, u"C.UTF-8"_s);
    environment.remove(u"LC_ALL"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NORVO_CLI_PATH), args);
    Run result;
    // A process that cannot start ends here as well, since waitForFinished then returns false at
    // once. Output is left out of the result, so a caller sees only status -1 with empty out and
    // err.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The profile files in the folder, in name order. A name is the station followed by its UTC time,
// so for one station the first is the oldest. A folder that does not exist gives an empty list,
// which the tests of an unwritable history rely on.
QStringList kept(const QString &historyDir)
{
    return QDir(historyDir).entryList({u"*.norvo"_s}, QDir::Files, QDir::Name);
}

// A file that cannot be opened reads as empty, so a check that a text is absent also passes when
// there is no file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tracker's settings without its version line.
QList<QByteArray> settingsOf(Simulator &sim)
{
    QList<QByteArray> lines = sim.state();
    // Two simulators are compared by their settings alone; the line is dropped only if it is there
    // and comes first.
    if (!lines.isEmpty() && lines.first().startsWith("00 "))
        lines.removeFirst();
    return lines;
}

// What every input control of the window shows: its text, or its check state.
QMap<QString, QString> controlsOf(const QWidget &window)
{
    // Keyed by object name, so two of these maps compare equal only if the same controls show the
    // same things. The port box is left out because opening a profile does not set it.
    QMap<QString, QString> shownNow;
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (w->objectName().isEmpty() || w->objectName() == u"CmbCommPort")
            continue;
        // An editable combo box holds a line edit of its own. It is passed over here, and its text
        // is taken once, through the combo box.
        if (auto *edit = qobject_cast<const QLineEdit *>(w);
            edit && !edit->parent()->inherits("QComboBox"))
            shownNow[w->objectName()] = edit->text();
        else if (auto *box = qobject_cast<const QComboBox *>(w))
            shownNow[w->objectName()] = box->currentText();
        else if (auto *check = qobject_cast<const QCheckBox *>(w))
            shownNow[w->objectName()] =
                QString::number(check->checkState()) + (check->isEnabled() ? u""_s : u" grey"_s);
        else if (auto *option = qobject_cast<const QRadioButton *>(w))
            shownNow[w->objectName()] = option->isChecked() ? u"on"_s : u"off"_s;
    }
    return shownNow;
}

// Finds a context menu entry by its exact text. It never returns null: an unknown text ends the
// whole test program through qFatal, so callers use the result directly.
QAction *actionNamed(const QWidget &window, const QString &text)
{
    for (QAction *action : window.actions()) {
        if (action->text() == text)
            return action;
    }
    qFatal("no action %s", qPrintable(text));
}

// Simulator arguments, one --set before each stored line, that move a tracker away from its
// starting settings. With them it reports station BG5ABC-7, the name its history files then begin
// with.
const QStringList OddTracker = {u"--set"_s, u"@01BG5ABC7"_s,    u"--set"_s, u"@141!}"_s,
                                u"--set"_s, u"@09Club car 2"_s, u"--set"_s, u"@053"_s,
                                u"--set"_s, u"@032"_s,          u"--set"_s, u"@130"_s};

} // namespace

// Tests the history at three levels: its removal rule as a plain function on made-up lists,
// norvo-cli as a child process, and the main window in this process. The simulator stands in for
// the tracker in the last two. Both programs find the history through the same environment
// variable, so each test can count and read the files they leave in m_history. In the window tests
// Command1 reads the tracker, Command2 writes it, and Command0 replaces what the controls show.
class TestHistory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
    QString m_history;

private slots:
    void init()
    {
        // Qt Test calls init before every test function and every data row, so each begins with no
        // history and no stored switch. Assigning the new folder deletes the one before it.
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = m_dir->filePath(u"DURUzuv.ini"_s);
        m_history = m_dir->filePath(u"history"_s);
        isolatePorts(m_settings);
        // The window's own history, and its switch, stay in the test's folder.
        qputenv(History::FolderVariable, m_history.toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir->filePath(u"config"_s).toUtf8());
    }

    void boundKeepsTheNewestOfEachTracker_data();
    void boundKeepsTheNewestOfEachTracker();
    void windowReadKeptOpenedAndWrittenBack();
    void wideValueReadIsSaved();
    void unwritableHistoryNeverFailsTheRead_data();
    void unwritableHistoryNeverFailsTheRead();
    void commands_data();
    void commands();
    void switchTurnsItOff();
    void writeIsTheSameWithAndWithoutHistory();
    void windowSaysWhatAWriteChanged();
};

void TestHistory::boundKeepsTheNewestOfEachTracker_data()
{
    // Each file: station, minutes after the first, kilobytes. Removed: the indexes, oldest first.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("perStation");
    QTest::addColumn<qint64>("totalKb");
    QTest::addColumn<QList<int>>("removed");
    QTest::newRow("within the bound")
        << QStringList{u"A 0 1"_s, u"A 1 1"_s, u"B 2 1"_s} << 3 << qint64(100) << QList<int>{};
    // A has files at minutes 3, 0, 2 and 4, at indexes 0, 1, 3 and 4. With two allowed, minutes 3
    // and 4 stay and indexes 1 and 3 go. B's file is older than A's at minute 2 but stays, since
    // the count is per tracker.
    QTest::newRow("too many of one tracker: its oldest")
        << QStringList{u"A 3 1"_s, u"A 0 1"_s, u"B 1 1"_s, u"A 2 1"_s, u"A 4 1"_s} << 2
        << qint64(100) << QList<int>{1, 3};
    // 16 KB against a bound of 9: removing index 0 leaves 12, removing index 1 leaves 8, and there
    // it stops.
    QTest::newRow("too large: the oldest of any tracker")
        << QStringList{u"A 0 4"_s, u"B 1 4"_s, u"A 2 4"_s, u"B 3 4"_s} << 10 << qint64(9)
        << QList<int>{0, 1};
    // 32 KB against a bound of 10. Only index 0 may go, as A has a newer file; the 24 KB left are
    // the newest of A, B and C, so the size bound gives way.
    QTest::newRow("too large: never the newest of a tracker")
        << QStringList{u"A 0 8"_s, u"B 1 8"_s, u"C 2 8"_s, u"A 3 8"_s} << 10 << qint64(10)
        << QList<int>{0};
    // The count removes index 0, leaving 11 KB against a bound of 6. The size then removes index
    // 1. The remaining 10 KB are each tracker's newest and stay, although still over the bound.
    QTest::newRow("both bounds") << QStringList{u"A 0 1"_s, u"A 1 1"_s, u"A 2 5"_s, u"B 3 5"_s} << 2
                                 << qint64(6) << QList<int>{0, 1};
    QTest::newRow("callsigns without regard to case")
        << QStringList{u"bg5abc-7 0 1"_s, u"BG5ABC-7 1 1"_s} << 1 << qint64(100) << QList<int>{0};
}

void TestHistory::boundKeepsTheNewestOfEachTracker()
{
    QFETCH(QStringList, files);
    QFETCH(int, perStation);
    QFETCH(qint64, totalKb);
    QFETCH(QList<int>, removed);
    const QDateTime start(QDate(2026, 12, 17), QTime(20, 0), QTimeZone::utc());
    QList<History::Stored> stored;
    for (const QString &file : files) {
        const QStringList parts = file.split(u' ');
        // Minutes become seconds and kilobytes become bytes. The list keeps the order of the row,
        // so the indexes that toRemove returns can be compared with the row's directly. No file is
        // touched.
        stored.append({parts[0], start.addSecs(parts[1].toInt() * 60), parts[2].toInt() * 1024});
    }
    QCOMPARE(History::toRemove(stored, perStation, totalKb * 1024), removed);
}

// A read in the window leaves one file, which opens to what the window showed and which a write
// puts back on another tracker setting for setting.
void TestHistory::windowReadKeptOpenedAndWrittenBack()
{
    Simulator source;
    QVERIFY(source.start(m_settings, 3, OddTracker));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(u"COM3"_s);
    clickOn(window, "Command1");
    QCOMPARE(window.status(),
             u"Connection is successful(连接成功)"_s + CrLf + u"Read successfully(读取成功)"_s);
    const QMap<QString, QString> afterRead = controlsOf(window);

    // The name carries the time in UTC, with hyphens where a time usually has colons.
    const QStringList files = kept(m_history);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(u"^BG5ABC-7_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.norvo$"_s)
                 .match(files.first())
                 .hasMatch(),
             qPrintable(files.first()));
    const QString file = QDir(m_history).filePath(files.first());
    const QList<History::Entry> entries = window.history().entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().kind, History::Kind::Read);
    QCOMPARE(entries.first().station, u"BG5ABC-7"_s);
    QCOMPARE(entries.first().version, u"NORVO SIM 1.0"_s);
    QCOMPARE(entries.first().port, u"COM3"_s);
    // A profile's own settings hold no port and no version text; its [History] does.
    const QByteArray text = readFile(file);
    QCOMPARE(text.count("COM3"), 1);
    QVERIFY(text.contains("\n[History]\nKind=read\n"));

    // The controls must first differ from what was read. Otherwise the comparison after
    // openProfile would pass even if opening the file did nothing.
    clickOn(window, "Command0");
    QVERIFY(controlsOf(window) != afterRead);
    QVERIFY(window.openProfile(file));
    QCOMPARE(controlsOf(window), afterRead);

    Simulator target;
    QVERIFY(target.start(m_settings, 4));
    // The second tracker must start out different, or the equality after the write would prove
    // nothing.
    QVERIFY(settingsOf(target) != settingsOf(source));
    child<QComboBox>(window, "CmbCommPort")->setEditText(u"COM4"_s);
    clickOn(window, "Command2");
    QVERIFY2(window.status().contains(u"Write successful !"_s), qPrintable(window.status()));
    QCOMPARE(settingsOf(target), settingsOf(source));
    // The write is kept beside the read, marked as one.
    const QList<History::Entry> after = window.history().entries(u"bg5abc"_s);
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.first().kind, History::Kind::Write);
    QCOMPARE(after.first().port, u"COM4"_s);
}

// What the tracker reported is the user's backup: a value wider than a write takes is saved,
// with a warning, in the file asked for and in the history; a write of it is still refused.
void TestHistory::wideValueReadIsSaved()
{
    Simulator sim;
    // A tracker takes a delay of four digits only, but one may report five.
    QVERIFY(sim.start(m_settings, 3, {u"--report-line"_s, u"08 00150"_s}));
    const QString file = m_dir->filePath(u"backup.norvo"_s);
    const Run read = cli(
        {u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, m_settings, u"-o"_s, file}, m_history);
    QVERIFY2(read.status == 0, qPrintable(read.err));
    QVERIFY2(read.err.contains(u"DelayTime: 5 characters; the tracker takes at most 4 when "
                               u"written"_s),
             qPrintable(read.err));
    QVERIFY(readFile(file).contains("\nDelayTime=00150\n"));
    // Without -o the profile goes to stdout, and the value must pass unshortened there too.
    const Run toStdout =
        cli({u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, m_settings}, m_history);
    QVERIFY2(toStdout.status == 0, qPrintable(toStdout.err));
    QVERIFY(toStdout.out.contains("\nDelayTime=00150\n"));
    const QStringList files = kept(m_history);
    // Both reads are kept, although the tracker reported the same settings twice.
    QCOMPARE(files.size(), 2);
    QVERIFY(readFile(QDir(m_history).filePath(files.first())).contains("\nDelayTime=00150\n"));

    // The saved file goes back in as a write. The width that gave only a warning on reading is an
    // error here, with exit status 3; the dry run needs no port to find it.
    const Run write = cli({u"write"_s, file, u"--dry-run"_s}, m_history);
    QCOMPARE(write.status, 3);
    QVERIFY2(write.err.contains(u"DelayTime: 5 characters; the tracker takes at most 4"_s),
             qPrintable(write.err));
}

void TestHistory::unwritableHistoryNeverFailsTheRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no folder") << u"no folder"_s;
    QTest::newRow("full file system") << u"full file system"_s;
    QTest::newRow("read-only folder") << u"read-only folder"_s;
}

// The read succeeds whole and says once, in the window and on stderr, that it was not kept.
void TestHistory::unwritableHistoryNeverFailsTheRead()
{
    // Each row makes a history folder that cannot take a file, in a different way. The same checks
    // on norvo-cli and on the window then follow for all of them.
    QFETCH(QString, kind);
    QString history = m_history;
    QFile filler;
    if (kind == u"no folder") {
        // A file stands where the folder would be made.
        QFile blocker(m_dir->filePath(u"blocker"_s));
        // The file stays on disk after blocker is closed at the end of this block. As a path
        // cannot go through a regular file, blocker/history can never be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        history = m_dir->filePath(u"blocker/history"_s);
    } else if (kind == u"full file system") {
        const QString small = qEnvironmentVariable("NORVO_SMALL_FS");
        if (small.isEmpty())
            QSKIP("no small file system given (NORVO_SMALL_FS)");
        history = QDir(small).filePath(u"history"_s);
        QVERIFY(QDir().mkpath(history));
        filler.setFileName(QDir(small).filePath(u"filler"_s));
        // Unbuffered, so that each write reaches the file system and a lack of space shows in its
        // return value. With a buffer the loop below could go on after the space had run out.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, '\0');
        while (filler.write(block) == block.size()) {
        }
    } else {
        // Permission bits do not stop root from writing, so the case would test nothing there.
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder (the ordinary user's run has this case)");
        QVERIFY(QDir().mkpath(history));
        QVERIFY(QFile::setPermissions(history, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // Each failed check returns from the function at once, so the undoing is tied to scope exit.
    // Permissions come back so that the temporary folder can be deleted, and the space of the
    // small file system is freed for later runs. The guard is declared after filler and history,
    // which it refers to, and so runs before they are destroyed.
    const auto cleanUp = qScopeGuard([&] {
        if (filler.isOpen())
            filler.remove();
        QFile::setPermissions(history, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        if (kind == u"full file system")
            QDir(history).removeRecursively();
    });

    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, OddTracker));
    const Run read = cli({u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, m_settings}, history);
    QVERIFY2(read.status == 0, qPrintable(read.err));
    QVERIFY(read.out.contains("\nCallsign=BG5ABC\n"));
    QVERIFY2(read.err.contains(u"read successfully"_s, Qt::CaseInsensitive), qPrintable(read.err));
    QCOMPARE(read.err.count(NotKept), 1);
    // No partly written profile may be left under the name of a kept one.
    QVERIFY(kept(history).isEmpty());
    if (kind == u"full file system") {
        // A profile saved there is refused whole, never left empty and said to be saved.
        const QString backup = QDir(history).filePath(u"../backup.norvo"_s);
        // This run gets a history folder that can be written, so the exit status 3 comes from the
        // file given with -o and not from the history.
        const Run save =
            cli({u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, m_settings, u"-o"_s, backup},
                m_dir->filePath(u"elsewhere"_s));
        QCOMPARE(save.status, 3);
        QVERIFY2(save.err.contains(u"No space left on device"_s), qPrintable(save.err));
        QVERIFY(!QFile::exists(backup));
    }

    // Replaces the folder set in init for the window created next; the following init sets it
    // back.
    qputenv(History::FolderVariable, history.toUtf8());
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(u"COM3"_s);
    clickOn(window, "Command1");
    QVERIFY2(window.status().startsWith(u"连接成功，读取成功；未存入历史记录"_s + CrLf +
                                        u"Connection is successful , read successfully ; "_s +
                                        NotKept + u": "_s),
             qPrintable(window.status()));
    QCOMPARE(shown(window, "Text1"), u"BG5ABC"_s);
    // Said once: the next read says only how it went.
    clickOn(window, "Command1");
    QCOMPARE(window.status(),
             u"Connection is successful(连接成功)"_s + CrLf + u"Read successfully(读取成功)"_s);
    QVERIFY(kept(history).isEmpty());
}

void TestHistory::commands_data()
{
    // The history made by hand: BG5ABC-7 read twice and written once, DL1ABC-10 read once.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a pattern, %1 the history folder
    QTest::addColumn<QString>("err"); // a text stderr holds

    // The fields of a listing line: time, kind, station, version, port and file path, with tabs
    // between them. The time is matched by any text, since the file name fixes the moment.
    const QString line = u"[^\\t\\n]+\\tread\\tBG5ABC-7\\tNORVO SIM 1\\.0\\tCOM3\\t%1/"_s;
    QTest::newRow("history, newest first")
        << QStringList{u"history"_s} << 0
        << u"^[^\\t]+\\twrite\\tDL1ABC-7\\tNORVO SIM "
           u"1\\.0\\tCOM3\\t%1/DL1ABC-7_2026-12-17T20-30-00Z\\.norvo\\n"
           u"[^\\t]+\\tread\\tDL1ABC-10\\tASIM4 "
           u"1\\.0\\tCOM4\\t%1/DL1ABC-10_2026-12-17T20-20-00Z\\.norvo\\n"
           u"[^\\t]+\\tread\\tBG5ABC-7\\tNORVO SIM "
           u"1\\.0\\tCOM3\\t%1/BG5ABC-7_2026-12-17T20-10-00Z\\.norvo\\n"
           u"[^\\t]+\\tread\\tBG5ABC-7\\tNORVO SIM 1\\.0\\tCOM3\\t%1/BG5ABC-7_2026-12-17T20-00-00Z\\.norvo\\n$"_s
        << QString();
    // A callsign alone, in either case, takes in all its SSIDs: here DL1ABC-7 and DL1ABC-10.
    QTest::newRow("history of a callsign")
        << QStringList{u"history"_s, u"dl1abc"_s} << 0
        << u"^[^\\n]+DL1ABC-7_[^\\n]+\\n[^\\n]+DL1ABC-10_[^\\n]+\\n$"_s << QString();
    // With an SSID only that station is listed, so the pattern is anchored at both ends to let no
    // other line in.
    QTest::newRow("history of a callsign and SSID")
        << QStringList{u"history"_s, u"BG5ABC-7"_s} << 0
        << u"^"_s + line + u"BG5ABC-7_2026-12-17T20-10-00Z\\.norvo\\n"_s + line +
               u"BG5ABC-7_2026-12-17T20-00-00Z\\.norvo\\n$"_s
        << QString();
    QTest::newRow("--last") << QStringList{u"history"_s, u"BG5ABC-7"_s, u"--last"_s} << 0
                            << u"^%1/BG5ABC-7_2026-12-17T20-10-00Z\\.norvo\\n$"_s << QString();
    // Stdout stays empty when nothing is found, so a script that takes the path from it gets no
    // path; the reason goes to stderr, with exit status 3.
    QTest::newRow("none kept") << QStringList{u"history"_s, u"N0CALL"_s, u"--last"_s} << 3
                               << u"^$"_s << u"no reads or writes of N0CALL are kept in"_s;
    QTest::newRow("--last of another command")
        << QStringList{u"read"_s, u"--last"_s} << 2 << u"^$"_s << u"read takes no --last"_s;
    // The two files were kept ten minutes apart from one profile. Being separate records does not
    // count as a difference, and equal settings give exit status 0.
    QTest::newRow("diff, equal") << QStringList{u"diff"_s,
                                                u"%1/BG5ABC-7_2026-12-17T20-00-00Z.norvo"_s,
                                                u"%1/BG5ABC-7_2026-12-17T20-10-00Z.norvo"_s}
                                 << 0 << u"^$"_s << u"the profiles hold the same settings"_s;
    // Exit status 1 means that settings differ. One file is a read and the other a write, yet only
    // the two changed settings are listed.
    QTest::newRow("diff, different")
        << QStringList{u"diff"_s, u"%1/BG5ABC-7_2026-12-17T20-10-00Z.norvo"_s,
                       u"%1/DL1ABC-7_2026-12-17T20-30-00Z.norvo"_s}
        << 1 << u"^Callsign: \"BG5ABC\" → \"DL1ABC\"\\nStatusText: \"NORVO\" → \"Club car 2\"\\n$"_s
        << u"2 setting(s) differ"_s;
    // The file does not exist, and need not: the number of arguments is refused first, with exit
    // status 2 for wrong usage.
    QTest::newRow("diff of one file") << QStringList{u"diff"_s, u"%1/x.norvo"_s} << 2 << u"^$"_s
                                      << u"diff takes two profile FILEs"_s;
    // The sends go to stdout and the change list to stderr, where each line has the program's name
    // in front. The old value comes from the --against file, the new one from the file to be
    // written.
    QTest::newRow("the change list of a dry run")
        << QStringList{u"write"_s, u"%1/DL1ABC-7_2026-12-17T20-30-00Z.norvo"_s, u"--dry-run"_s,
                       u"--against"_s, u"%1/BG5ABC-7_2026-12-17T20-10-00Z.norvo"_s}
        << 0 << u"^send \"@01DL1ABC7\""_s
        << u"the write changes 2 setting(s):\nnorvo-cli:   Callsign: \"BG5ABC\" → \"DL1ABC\"\n"
           u"norvo-cli:   StatusText: \"NORVO\" → \"Club car 2\"\n"_s;
    QTest::newRow("a dry run that changes nothing")
        << QStringList{u"write"_s, u"%1/BG5ABC-7_2026-12-17T20-10-00Z.norvo"_s, u"--dry-run"_s,
                       u"--against"_s, u"%1/BG5ABC-7_2026-12-17T20-00-00Z.norvo"_s}
        << 0 << u"^send "_s << u"the write changes nothing"_s;
    QTest::newRow("--against without --dry-run")
        << QStringList{u"write"_s, u"%1/x.norvo"_s, u"--against"_s, u"%1/y.norvo"_s} << 2 << u"^$"_s
        << u"--against goes with --dry-run"_s;
}

void TestHistory::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Kept as a run of the program keeps them, at known times.
    History history(m_history);
    Profile factory;
    {
        // The starting profile comes from the program itself, so the rows follow its defaults.
        // This run uses the same history folder but adds nothing to it; the full listing expects
        // just the four entries made below.
        const Run defaults = cli({u"defaults"_s}, m_history);
        QCOMPARE(defaults.status, 0);
        ProfileError error;
        const auto parsed = Profile::parse(defaults.out, u"defaults"_s, &error);
        QVERIFY(parsed);
        factory = *parsed;
    }
    const QDateTime at(QDate(2026, 12, 17), QTime(20, 0), QTimeZone::utc());
    Profile bg = factory;
    bg.setValue(u"Callsign"_s, u"BG5ABC"_s);
    bg.setValue(u"Ssid"_s, u"7"_s);
    // Copied from bg, so it keeps SSID 7 and differs from bg in two settings, the two that the
    // diff and dry run rows expect.
    Profile dl = bg;
    dl.setValue(u"Callsign"_s, u"DL1ABC"_s);
    dl.setValue(u"StatusText"_s, u"Club car 2"_s);
    Profile dl10 = dl;
    dl10.setValue(u"Ssid"_s, u"10"_s);
    // Four entries ten minutes apart, from 20:00 to 20:30: two reads of BG5ABC-7, one read of
    // DL1ABC-10 and one write of DL1ABC-7.
    QVERIFY(history.keep(bg, History::Kind::Read, u"NORVO SIM 1.0"_s, u"COM3"_s, at));
    QVERIFY(history.keep(bg, History::Kind::Read, u"NORVO SIM 1.0"_s, u"COM3"_s, at.addSecs(600)));
    QVERIFY(history.keep(dl10, History::Kind::Read, u"ASIM4 1.0"_s, u"COM4"_s, at.addSecs(1200)));
    QVERIFY(
        history.keep(dl, History::Kind::Write, u"NORVO SIM 1.0"_s, u"COM3"_s, at.addSecs(1800)));

    for (QString &argument : arguments)
        argument.replace(u"%1"_s, m_history);
    const Run result = cli(arguments, m_history);
    QVERIFY2(result.status == status, qPrintable(result.err));
    const QString printed = QString::fromUtf8(result.out);
    // The folder's path is escaped here, unlike in the arguments above, because a dot or another
    // special character in it would otherwise act as part of the pattern.
    QVERIFY2(QRegularExpression(out.replace(u"%1"_s, QRegularExpression::escape(m_history)))
                 .match(printed)
                 .hasMatch(),
             qPrintable(printed));
    // An empty text is contained in any other, so rows without an expected message check nothing
    // on stderr.
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
}

void TestHistory::switchTurnsItOff()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, OddTracker));
    const Run read =
        cli({u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, m_settings, u"--no-history"_s},
            m_history);
    QVERIFY2(read.status == 0, qPrintable(read.err));
    QVERIFY(kept(m_history).isEmpty());

    {
        // The block ends the first window before the second is made, so the second can know the
        // switch only from what was stored.
        MainWindow window(m_settings);
        window.show();
        QAction *keep = actionNamed(window, u"Keep every read in the history"_s);
        QVERIFY(keep->isCheckable());
        QVERIFY(keep->isChecked());
        keep->trigger();
        child<QComboBox>(window, "CmbCommPort")->setEditText(u"COM3"_s);
        clickOn(window, "Command1");
        QVERIFY(window.status().endsWith(u"Read successfully(读取成功)"_s));
        // The action's text speaks of reads, but with it off a write is not kept either.
        clickOn(window, "Command2");
        QVERIFY(window.status().contains(u"Write successful !"_s));
    }
    QVERIFY(kept(m_history).isEmpty());
    // The program's own settings keep the switch, not the settings file.
    QVERIFY(!readFile(m_settings).contains("History"));
    MainWindow again(m_settings);
    QVERIFY(!actionNamed(again, u"Keep every read in the history"_s)->isChecked());
}

// The history adds nothing to the line: the same bytes, and the pauses the dry run lists.
void TestHistory::writeIsTheSameWithAndWithoutHistory()
{
    const QString file = m_dir->filePath(u"club.norvo"_s);
    QCOMPARE(cli({u"defaults"_s, u"-o"_s, file}, m_history).status, 0);
    const Run dry = cli({u"write"_s, file, u"--dry-run"_s}, m_history);
    QCOMPARE(dry.status, 0);
    QList<std::pair<QByteArray, int>> listed; // each send, and the pause after it
    // Captures the printable text, the bytes in hex and the pause in milliseconds. The hex is what
    // gets compared; fromHex skips the spaces between the bytes.
    const QRegularExpression line(u"^send \"(.*)\" \\[([0-9a-f ]*)\\] then (\\d+) ms$"_s);
    for (const QByteArray &text : dry.out.split('\n')) {
        const auto match = line.match(QString::fromLatin1(text));
        if (match.hasMatch())
            listed.append(
                {QByteArray::fromHex(match.captured(2).toLatin1()), match.captured(3).toInt()});
    }
    // If the format of the dry run changed, no line would match and the comparisons below would
    // have nothing to compare.
    QVERIFY(listed.size() > 10);
    QByteArray write;
    for (const auto &send : listed)
        write += send.first;

    QList<QByteArray> received;
    for (const QStringList &option : {QStringList(), QStringList{u"--no-history"_s}}) {
        // A new simulator for each run, so that both writes meet the same settings; the first run
        // would otherwise have changed them for the second.
        Simulator sim;
        QVERIFY(sim.start(m_settings, 3, OddTracker));
        const Run run = cli(QStringList{u"write"_s, file, u"--connect"_s, u"--port"_s, u"COM3"_s,
                                        u"--settings"_s, m_settings} +
                                option,
                            m_history);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // The count is given with --no-history as well, so it does not depend on a kept file.
        QVERIFY2(run.err.contains(u"the write changes 9 setting(s):"_s), qPrintable(run.err));
        sim.settle();
        const QByteArray all = sim.received();
        received.append(all);
        qsizetype at = all.indexOf(write);
        // The listed sends must appear as one unbroken run of bytes. The position is above 0
        // because connecting sends something first.
        QVERIFY2(at > 0, all.constData());
        Simulator::PauseCheck pauses;
        for (qsizetype i = 0; i + 1 < listed.size(); ++i) {
            // Moves to the first byte of the next send. If a send of 3 bytes began at 10, this
            // gives 13, and the pause is the time between the arrivals of bytes 12 and 13. The
            // last send has none after it, so its pause is not measured.
            at += listed[i].first.size();
            const qint64 gapUs = sim.arrival(at) - sim.arrival(at - 1);
            QVERIFY2(pauses.shows(gapUs, listed[i].second),
                     qPrintable(u"history %1, after send %2: %3 us, listed %4 ms"_s
                                    .arg(option.isEmpty() ? u"on"_s : u"off"_s)
                                    .arg(i + 1)
                                    .arg(gapUs)
                                    .arg(listed[i].second)));
        }
    }
    // Compares everything received, including what was sent while connecting and not only the
    // write.
    QCOMPARE(received.at(0), received.at(1));
    QCOMPARE(kept(m_history).size(), 2); // the read and the write of the run with it on
}

// A write after a read of the same tracker says how many settings it changed, and the context
// menu lists them.
void TestHistory::windowSaysWhatAWriteChanged()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, OddTracker));
    MainWindow window(m_settings);
    window.show();
    child<QComboBox>(window, "CmbCommPort")->setEditText(u"COM3"_s);
    clickOn(window, "Command0");
    clickOn(window, "Command2"); // no read before: nothing to count
    QCOMPARE(window.status(), u"    写入成功！！！"_s + CrLf + u"Write successful !"_s);
    clickOn(window, "Command1");
    clickOn(window, "Command2");
    QCOMPARE(window.status(), u"    写入成功！！！（没有改动设置）"_s + CrLf +
                                  u"Write successful ! (no setting changed)"_s);

    child<QLineEdit>(window, "Text1")->setText(u"DL1ABC"_s);
    child<QLineEdit>(window, "Text10")->setText(u"0030"_s);
    {
        // The answerer must exist before the action is triggered, as the message box opens during
        // trigger and would wait for a user.
        QuestionAnswerer ok(QMessageBox::Ok);
        actionNamed(window, u"Changes since the read…"_s)->trigger();
        QCOMPARE(ok.asked, 1);
        // The old values are those the first write left on the tracker and the read brought back;
        // the new ones are what the controls show now, not yet written.
        QCOMPARE(ok.text, u"A write changes 2 setting(s) of the tracker on COM3:\n\n"
                          u"Callsign: \"NOCALL\" → \"DL1ABC\"\nDelayTime: \"0015\" → \"0030\""_s);
    }
    clickOn(window, "Command2");
    QCOMPARE(window.status(), u"    写入成功！！！（改动了2项设置）"_s + CrLf +
                                  u"Write successful ! (2 settings changed)"_s);
    // What it wrote is now what the tracker holds.
    QuestionAnswerer ok(QMessageBox::Ok);
    actionNamed(window, u"Changes since the read…"_s)->trigger();
    QCOMPARE(ok.text, u"A write changes nothing: the tracker on COM3 holds these settings."_s);
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
