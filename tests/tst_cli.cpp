// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli end to end: the real program against the tracker simulator on a pseudo-terminal,
// its exit statuses, what it prints where, and what reaches the tracker.
#include "config/profile.h"
#include "refusedfile.h"
#include "simfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What one finished call of the program left behind. The status stays -1 when the program had to
// be killed or crashed, a value none of the tests expects. Standard output is kept as raw bytes
// because profiles and listings are compared byte for byte.
struct Run
{
    int status = -1;
    QByteArray out;
    QString err;
};

// The settings file of a test: every port isolated, the simulator's port mapped by the fixture.
QString settingsIn(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(u"DURUzuv.ini"_s);
    // The messages expected in lastWordsTellHowItEnded() show a port without a simulator pointing
    // to /nonexistent/norvo-ttyN. A test that names such a port therefore gets a refusal and does
    // not reach a device plugged into the machine.
    isolatePorts(path);
    return path;
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that needs
// to know whether a file is there asks QFile::exists() instead.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or replaces its whole content. A short write counts as failure, so a test does
// not go on with half a profile.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Starts norvo-cli; the caller waits for it.
void start(QProcess &cli, const QStringList &args)
{
    // The program's path is a macro set at build time. start() returns without waiting, so the
    // QProcess has to outlive the call, and a failed start shows up later, in the caller's wait.
    cli.setProgram(QStringLiteral(NORVO_CLI_PATH));
    cli.setArguments(args);
    cli.start();
}

// locale: the variables of the message language ("LANG=zh_CN.UTF-8"), which replace the test's
// own; without, the test's environment.
Run run(const QStringList &args, int timeoutMs = 30000, const QStringList &locale = {})
{
    // Blocks the test's own event loop until the program ends. That suits trackers played by the
    // simulator, but a tracker played inside this process could not answer meanwhile; those tests
    // use start() and a QTRY wait.
    QProcess cli;
    if (!locale.isEmpty()) {
        // The four names are removed before the row's own are set, because they outrank one
        // another: an LC_ALL left over from the machine would hide the LANG a row asks for. The
        // rest of the environment is kept.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        // Cut at the first equals sign: "LANG=zh_CN.UTF-8" gives the name "LANG" and the value
        // "zh_CN.UTF-8". Further equals signs would stay in the value.
        for (const QString &variable : locale)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        cli.setProcessEnvironment(environment);
    }
    start(cli, args);
    Run result;
    if (!cli.waitForFinished(timeoutMs)) {
        // The second wait collects the killed process before its QProcess is destroyed. The result
        // goes back untouched, with status -1 and no output, so a hanging program fails the
        // caller's status check.
        cli.kill();
        cli.waitForFinished();
        return result;
    }
    // The exit code means something after a normal exit alone; a crash is turned into -1.
    result.status = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    result.out = cli.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(cli.readAllStandardError());
    return result;
}

// The factory settings as a profile in file, each change made in its text; false when the
// profile could not be made or a text to change is not in it.
bool writeDefaultsWith(const QString &file, const QList<std::pair<QByteArray, QByteArray>> &changes)
{
    // The program itself makes the starting text, so the changes apply to the format it really
    // writes. The file must not exist yet, because "defaults -o" without --force refuses to
    // replace one.
    if (run({u"defaults"_s, u"-o"_s, file}).status != 0)
        return false;
    QByteArray profile = readFile(file);
    // Changes are applied in order, each on the result of the one before, and a change replaces
    // every occurrence of its text. The check beforehand keeps a renamed key or a new factory
    // value from turning a test into one that changes nothing.
    for (const auto &[from, to] : changes) {
        if (!profile.contains(from))
            return false;
        profile.replace(from, to);
    }
    return writeFile(file, profile);
}

// The simulator's settings without its version line, which no profile holds.
QList<QByteArray> settingsOf(Simulator &sim)
{
    // The line goes only when it is first and starts with "00 ", so the list of a simulator that
    // reports no version keeps its first setting.
    QList<QByteArray> lines = sim.state();
    if (!lines.isEmpty() && lines.first().startsWith("00 "))
        lines.removeFirst();
    return lines;
}

// The length is given because the text starts with a NUL: built from the literal alone, the array
// would end there and be empty.
const QByteArray freeTextEnd("\0\r\n", 3);

} // namespace

// Each test that needs a tracker has its own temporary folder, settings file and simulators, and
// runs the program as a child process. The statuses expected throughout: 0 done, 2 wrong usage, 3
// a file or profile problem, 4 a port problem, 5 no report from the tracker, 6 a write not
// acknowledged, 7 differences found by --verify, 130 stopped by Ctrl+C. Tests call settle() on a
// simulator before they judge what it received in full.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void profileRoundTrip();
    void verifyListsWhatTheTrackerRefused();
    void badProfileSendsNothing_data();
    void badProfileSendsNothing();
    void failureStatuses_data();
    void failureStatuses();
    void usageOfEachCommand_data();
    void usageOfEachCommand();
    void outputCheckedBeforeTheTrackerIsCalled_data();
    void outputCheckedBeforeTheTrackerIsCalled();
    void lastWordsTellHowItEnded_data();
    void lastWordsTellHowItEnded();
    void noAnswer();
    void interruptedRead();
    void interruptedWrite();
    void portByDevicePathLeavesSettingsAlone();
    void portAsTheUserNamedIt_data();
    void portAsTheUserNamedIt();
    void lastPortOfTheWindow();
    void lastPortTakenOncePerRun();
    void exitSendsTwoExits();
    void exitOnAStoppedLineFails();
    void connectWhoseExitFailsFails();
    void exitWithoutAPortSendsNothing();
    void listsPorts();
    void refusedSettingsFile_data();
    void refusedSettingsFile();
    void refusedProfile_data();
    void refusedProfile();
    void defaultsAndHelp();
    void dryRunListsWhatTheWriteSends();
    void dryRunRefusesWhatTheWriteRefuses();
    void traceOfEveryCommand();
    void traceWritesOverNothing_data();
    void traceWritesOverNothing();
    void connectCallsWritesAndLetsGo();
    void connectLeavesStandardInputAlone();
    void repeatProgramsTrackerAfterTracker();
    void repeatTellsEachTrackerApart();
    void messagesFollowTheLocale_data();
    void messagesFollowTheLocale();
};

void TestCli::profileRoundTrip()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QStringList model{u"--version"_s, u"ASIMT 1.0"_s};
    Simulator source;
    // The values are chosen to be awkward to store. The colon after the callsign stands for the
    // SSID: it lies ten places above "0" in ASCII, so "DL1ABC:" must read as DL1ABC with SSID 10.
    // The free texts bring outer blanks, quotes and accented letters.
    QVERIFY(source.start(settings, 3,
                         model + QStringList{u"--set"_s, u"@01DL1ABC:"_s, u"--set"_s, u"@141!}"_s,
                                             u"--set"_s, u"@09 Désirée à  "_s, u"--set"_s,
                                             u"@10\"quoted\" é"_s, u"--set"_s,
                                             u"@151!1234.56N/12345.67E>ABCDEFG"_s, u"--set"_s,
                                             u"@074"_s, u"--set"_s, u"@033"_s}));
    const QString file = dir.filePath(u"tracker.norvo"_s);
    const Run read =
        run({u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings, u"-o"_s, file});
    // The profile went into the file named by -o, so standard output has to stay empty; progress
    // and the tracker's version go to standard error.
    QVERIFY2(read.status == 0, qPrintable(read.err));
    QVERIFY2(read.err.contains(u"Connection 1/20…"_s), qPrintable(read.err));
    QVERIFY2(read.err.contains(u"tracker version: ASIMT 1.0"_s), qPrintable(read.err));
    QVERIFY(read.out.isEmpty());

    const QByteArray profile = readFile(file);
    // Whole lines are compared, so "Ssid=10" cannot match inside a longer value. Texts with outer
    // blanks or quotes are expected in quotes, inner quotes behind a backslash. The "e" after an
    // accented letter is written \x65 because a hex escape swallows any hex digit that follows:
    // \xa9e would be a single, too large number.
    for (const QByteArray &line :
         {QByteArray("Callsign=DL1ABC"), QByteArray("Ssid=10"), QByteArray("LongitudeOffset=-16"),
          QByteArray("LatitudeOffset=45"), QByteArray("MapCorrection=1"),
          QByteArray("DigiEnable=locked"), QByteArray("VirtualGps=1"),
          QByteArray("StatusText=\" D\xc3\xa9sir\xc3\xa9\x65 \xc3\xa0  \""),
          QByteArray("CommentText=\"\\\"quoted\\\" \xc3\xa9\""), QByteArray("TransMode=Smart"),
          QByteArray("OutputMode=UI Out")})
        QVERIFY2(profile.split('\n').contains(line), profile.constData());
    // Port and tracker version describe where the profile came from, not how to set a tracker, and
    // this profile is about to go to another tracker on another port.
    QVERIFY(!profile.contains("COM3"));
    QVERIFY(!profile.contains("ASIMT"));

    Simulator target;
    QVERIFY(target.start(settings, 4, model));
    // Guards the comparison at the end: if both simulators started out alike, equal settings after
    // the write would prove nothing.
    QVERIFY(settingsOf(target) != settingsOf(source));
    // A port named on the command line must not be remembered in the settings file, which the
    // window uses too.
    const QByteArray settingsBefore = readFile(settings);
    const Run write = run({u"write"_s, file, u"--port"_s, u"COM4"_s, u"--settings"_s, settings});
    QVERIFY2(write.status == 0, qPrintable(write.err));
    QVERIFY2(write.err.contains(u"Write successful !"_s), qPrintable(write.err));
    QCOMPARE(readFile(settings), settingsBefore);
    target.settle();
    QCOMPARE(settingsOf(target), settingsOf(source));
    // The free texts went out as Latin-1 bytes, byte for byte.
    QVERIFY(target.received().contains("@09 D\xe9sir\xe9\x65 \xe0  " + freeTextEnd));
}

void TestCli::verifyListsWhatTheTrackerRefused()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    // The simulator does not keep group 16, the frequency, yet the write is acknowledged as usual.
    // Just the read back can show the difference.
    QVERIFY(sim.start(settings, 3, {u"--refuse"_s, u"16"_s}));
    const QString file = dir.filePath(u"uhf.norvo"_s);
    // The last change alters a value and also adds a line with an unknown key. "NORVO club
    // station" has 18 characters, more than the 14 of its box. Both are worth a warning and
    // neither stops the write.
    QVERIFY(writeDefaultsWith(
        file, {{"Frequency=144.6400", "Frequency=430.1250"},
               {"BeepEnable=1", "BeepEnable=0"},
               // Said, and sent as they stand.
               {"StatusText=NORVO", "StatusText=NORVO club station\nAntena=dipole"}}));

    const Run write =
        run({u"write"_s, file, u"--verify"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    // The differences go to standard output, one line per setting, where a script can pick them
    // up. The count and the warnings stay on standard error.
    QCOMPARE(write.status, 7);
    QCOMPARE(write.out, QByteArray("Frequency: file \"430.1250\", tracker \"144.6400\"\n"));
    QVERIFY2(write.err.contains(u"1 setting(s) on the tracker differ"_s), qPrintable(write.err));
    QVERIFY2(
        write.err.contains(u"norvo-cli: warning: "_s + file +
                           u":16: StatusText: 18 characters, longer than the 14 its box takes"_s),
        qPrintable(write.err));
    QVERIFY2(
        write.err.contains(u"norvo-cli: warning: "_s + file + u": keys not recognised: Antena"_s),
        qPrintable(write.err));
    // The setting it did take was written and read back.
    QVERIFY(sim.state().contains("17 0"));
}

void TestCli::badProfileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // The messages begin with file, line and key. The line numbers follow the order of keys in the
    // factory profile, so a key added there moves the numbers of those below it.
    QTest::addColumn<QString>("message");

    // "15" and "0015" are the same number, but the value is judged as text of four digits and is
    // not padded.
    QTest::newRow("delay time too short")
        << QByteArray("DelayTime=0015") << QByteArray("DelayTime=15")
        << u"bad.norvo:15: DelayTime: must be four digits (0000-9999)"_s;
    QTest::newRow("ssid out of range") << QByteArray("Ssid=9") << QByteArray("Ssid=16")
                                       << u"bad.norvo:7: Ssid: 16 is out of range 0-15"_s;
    QTest::newRow("ssid not a number") << QByteArray("Ssid=9") << QByteArray("Ssid=x")
                                       << u"bad.norvo:7: Ssid: \"x\" is not a number"_s;
    QTest::newRow("longitude beyond 45")
        << QByteArray("LongitudeOffset=0") << QByteArray("LongitudeOffset=-46")
        << u"bad.norvo:21: LongitudeOffset: must be a number from -45 to 45"_s;
    QTest::newRow("latitude beyond 45")
        << QByteArray("LatitudeOffset=0") << QByteArray("LatitudeOffset=46")
        << u"bad.norvo:22: LatitudeOffset: must be a number from -45 to 45"_s;
    // "144.640" reads as a number but has seven characters where eight are required.
    QTest::newRow("frequency too short")
        << QByteArray("Frequency=144.6400") << QByteArray("Frequency=144.640")
        << u"bad.norvo:25: Frequency: must be eight characters that read as a number (xxx.xxxx)"_s;
    // The three bytes are the euro sign in UTF-8. It is valid in the file but has no Latin-1 byte,
    // so it could not be sent as one character.
    QTest::newRow("no latin-1 form")
        << QByteArray("StatusText=NORVO") << QByteArray("StatusText=\xe2\x82\xac")
        << u"bad.norvo:16: StatusText: has characters the tracker cannot take (one byte each, Latin-1)"_s;
    // "300" is the start of the item "300ms". An item has to match in full, and the message lists
    // the choices.
    QTest::newRow("ptt delay that is no item")
        << QByteArray("PttDelay=300ms") << QByteArray("PttDelay=300")
        << u"bad.norvo:9: PttDelay: \"300\" is not one of \"60ms\", \"120ms\", \"180ms\", "
           u"\"300ms\", "
           u"\"480ms\", \"600ms\", \"1000ms\""_s;
    // Items are compared with their case: "manual" is not "Manual".
    QTest::newRow("transmit mode that is no item")
        << QByteArray("TransMode=Manual") << QByteArray("TransMode=manual")
        << u"bad.norvo:14: TransMode: \"manual\" is not one of \"Manual\", \"Auto\", "
           u"\"Manual+Auto\", \"Smart\", \"Smart+Manual\""_s;
    QTest::newRow("no output mode")
        << QByteArray("OutputMode=KISS Out") << QByteArray("OutputMode=")
        << u"bad.norvo:13: OutputMode: none is selected; it must be one of \"KISS Out\", "
           u"\"Waypoint Out\", \"UI Out\""_s;
    QTest::newRow("callsign longer than the tracker takes")
        << QByteArray("Callsign=NOCALL") << QByteArray("Callsign=DL1ABCDEF")
        << u"bad.norvo:6: Callsign: 9 characters; the tracker takes at most 6"_s;
    // The line break is part of the text removed, so the key's whole line goes. A missing key has
    // no line to name, so the message expected here starts with the key.
    QTest::newRow("a missing key")
        << QByteArray("BeepEnable=1\n") << QByteArray() << u"BeepEnable: missing"_s;
    QTest::newRow("not a profile")
        << QByteArray("MicE=1") << QByteArray("MicE=on") << u"bad.norvo:12: MicE: "_s;
}

void TestCli::badProfileSendsNothing()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    const QString file = dir.filePath(u"bad.norvo"_s);
    QVERIFY(writeDefaultsWith(file, {{from, to}}));

    const Run write = run({u"write"_s, file, u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    QCOMPARE(write.status, 3);
    QVERIFY2(write.err.contains(message), qPrintable(write.err));
    // In the file's words, not the window's captions, and every line from norvo-cli.
    QVERIFY2(write.err.endsWith(u'\n'), qPrintable(write.err));
    // The final line break, checked just above, is cut off first; otherwise the split would end in
    // an empty line that lacks the prefix.
    for (const QString &line : write.err.chopped(1).split(u'\n'))
        QVERIFY2(line.startsWith(u"norvo-cli: "_s), qPrintable(write.err));
    for (const QString &caption : {u"Delay Time"_s, u"Tx/Rx"_s, u"Status Text"_s, u"Write Error"_s})
        QVERIFY2(!write.err.contains(caption), qPrintable(write.err));
    // The whole profile is judged before the first byte goes out. If the check ran along with the
    // sending, a fault in a late key would leave the tracker with half of the new settings.
    sim.settle();
    QCOMPARE(sim.received(), QByteArray());
}

void TestCli::failureStatuses_data()
{
    QTest::addColumn<QStringList>("args");
    // An empty list here means that no simulator is started, so COM3 then has no device behind it.
    QTest::addColumn<QStringList>("simOptions"); // empty: no simulator
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QStringList none;
    QTest::newRow("no command") << QStringList{} << none << 2 << u"a command is missing"_s;
    QTest::newRow("unknown command") << QStringList{u"backup"_s} << none << 2 << u"backup"_s;
    QTest::newRow("unknown option")
        << QStringList{u"read"_s, u"--baud"_s, u"9600"_s} << none << 2 << u"baud"_s;
    QTest::newRow("write without a file")
        << QStringList{u"write"_s} << none << 2 << u"one profile FILE"_s;
    QTest::newRow("option of another command")
        << QStringList{u"defaults"_s, u"--verify"_s} << none << 2 << u"--verify"_s;
    // "ttyUSB0" has neither the form of a port name nor a slash that would make it a path. That is
    // a mistake in the command line, status 2, and not a port that fails to open, status 4.
    QTest::newRow("port neither name nor path")
        << QStringList{u"read"_s, u"--port"_s, u"ttyUSB0"_s} << none << 2 << u"ttyUSB0"_s;
    QTest::newRow("profile missing") << QStringList{u"write"_s, u"/nonexistent/x.norvo"_s} << none
                                     << 3 << u"/nonexistent/x.norvo"_s;
    // For "defaults" the output is the only file involved, and a folder that does not exist gives
    // the same status 3 as a bad profile.
    QTest::newRow("output cannot be written")
        << QStringList{u"defaults"_s, u"-o"_s, u"/nonexistent/x.norvo"_s} << none << 3
        << u"/nonexistent/x.norvo"_s;
    // The file to edit is the user's own settings file.
    QTest::newRow("port without a device")
        << QStringList{u"read"_s, u"--port"_s, u"COM20"_s} << none << 4
        << u"add COM20=<device> to [PortMap] in @settings"_s;
    QTest::newRow("device that does not open")
        << QStringList{u"exit"_s, u"--port"_s, u"/dev/norvo-none"_s} << none << 4
        << u"/dev/norvo-none"_s;
    // The settings are sent, but no acknowledgement comes: status 6 keeps this apart from a port
    // that fails, status 4.
    QTest::newRow("not acknowledged")
        << QStringList{u"write"_s, u"@defaults"_s, u"--port"_s, u"COM3"_s}
        << QStringList{u"--ack"_s, u"never"_s} << 6 << u"Write failure"_s;
    // The line drops while the read is going on. That counts as a port failure, status 4, unlike a
    // line that stays up without delivering a report, which noAnswer() expects as 5.
    QTest::newRow("no report") << QStringList{u"read"_s, u"--port"_s, u"COM3"_s}
                               << QStringList{u"--hangup-after"_s, u"2"_s} << 4 << u"COM3"_s;
}

void TestCli::failureStatuses()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, simOptions);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    if (!simOptions.isEmpty())
        QVERIFY(sim.start(settings, 3, simOptions));
    const QString defaults = dir.filePath(u"defaults.norvo"_s);
    // Made afresh for every row, needed or not, so that "@defaults" in a row can stand for a valid
    // profile.
    QVERIFY(run({u"defaults"_s, u"-o"_s, defaults}).status == 0);
    args.replaceInStrings(u"@defaults"_s, defaults);
    // The test for an empty list comes first because first() may not be called on one. The row
    // without a command has to stay without arguments to be what it claims.
    if (!args.isEmpty() && args.first() != u"defaults")
        args << u"--settings"_s << settings;

    message.replace(u"@settings"_s, settings);

    const Run result = run(args);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // Nothing on standard output after a failure, so a caller that redirects it into a file does
    // not take the remains for a profile.
    QVERIFY(result.out.isEmpty());
}

// Whatever is wrong with a command's line, the answer is the same for that command: what is
// wrong, then the command's one usage line, every line from norvo-cli.
void TestCli::usageOfEachCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("usage");

    // The usage lines are spelled out once and shared by the rows. A new option changes the line
    // here and with it the expectation of every row for that command.
    const QString ports = u"usage: norvo-cli ports"_s;
    const QString exit = u"usage: norvo-cli exit [--port PORT]"_s;
    const QString read = u"usage: norvo-cli read [--port PORT] [-o FILE [--force]]"_s;
    const QString write = u"usage: norvo-cli write FILE [--port PORT] [--verify] [--connect "
                          u"[--repeat] | --dry-run [--against FILE]]"_s;
    const QString defaults = u"usage: norvo-cli defaults [-o FILE [--force]]"_s;
    QTest::newRow("ports with a file")
        << QStringList{u"ports"_s, u"extra"_s} << u"ports takes no FILE"_s << ports;
    QTest::newRow("ports with -o")
        << QStringList{u"ports"_s, u"-o"_s, u"x"_s} << u"ports takes no -o"_s << ports;
    // The long spelling is reported under the short one, so both rows expect the same words.
    QTest::newRow("ports with --output")
        << QStringList{u"ports"_s, u"--output"_s, u"x"_s} << u"ports takes no -o"_s << ports;
    QTest::newRow("exit with a file")
        << QStringList{u"exit"_s, u"extra"_s} << u"exit takes no FILE"_s << exit;
    QTest::newRow("exit with -o") << QStringList{u"exit"_s, u"-o"_s, u"x"_s}
                                  << u"exit takes no -o"_s << exit;
    QTest::newRow("read with a file")
        << QStringList{u"read"_s, u"x.norvo"_s} << u"read takes no FILE"_s << read;
    QTest::newRow("read with --verify")
        << QStringList{u"read"_s, u"--verify"_s} << u"read takes no --verify"_s << read;
    // The message names two options because --force also covers --trace; given with neither, it
    // would have nothing to act on.
    QTest::newRow("force without -o") << QStringList{u"read"_s, u"--force"_s}
                                      << u"--force goes with -o FILE or --trace FILE"_s << read;
    QTest::newRow("write without a file")
        << QStringList{u"write"_s} << u"write takes one profile FILE"_s << write;
    QTest::newRow("write with two files")
        << QStringList{u"write"_s, u"a"_s, u"b"_s} << u"write takes one profile FILE"_s << write;
    QTest::newRow("write with --repeat alone") << QStringList{u"write"_s, u"a"_s, u"--repeat"_s}
                                               << u"--repeat goes with --connect"_s << write;
    QTest::newRow("write with -o")
        << QStringList{u"write"_s, u"a"_s, u"-o"_s, u"b"_s} << u"write takes no -o"_s << write;
    QTest::newRow("defaults with a file")
        << QStringList{u"defaults"_s, u"x"_s} << u"defaults takes no FILE"_s << defaults;
    QTest::newRow("defaults with --port") << QStringList{u"defaults"_s, u"--port"_s, u"COM1"_s}
                                          << u"defaults takes no --port"_s << defaults;
}

void TestCli::usageOfEachCommand()
{
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    QFETCH(QString, usage);

    const Run result = run(args);
    QCOMPARE(result.status, 2);
    QVERIFY(result.out.isEmpty());
    // The whole of standard error is compared, so a third line would fail the test. The empty
    // string at the end is what the split leaves behind the last line break.
    QCOMPARE(result.err.split(u'\n'),
             QStringList({u"norvo-cli: "_s + problem, u"norvo-cli: "_s + usage, QString()}));
}

// A profile that could not be saved would cost the user a restart of the tracker for nothing,
// and one saved over another file would lose it: both are known before the tracker is called.
void TestCli::outputCheckedBeforeTheTrackerIsCalled_data()
{
    QTest::addColumn<QString>("output"); // in the test's folder; "existing" is there already
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("folder missing")
        << u"missing/tracker.norvo"_s << false << 3 << u"/missing does not exist"_s;
    QTest::newRow("folder is a file")
        << u"existing/tracker.norvo"_s << false << 3 << u"/existing is not a folder"_s;
    QTest::newRow("file exists") << u"existing"_s << false << 3
                                 << u"/existing exists; --force replaces it"_s;
    // --force is given here and in the next row so that the refusal cannot come from the rule
    // about existing files: it replaces a file but neither opens a closed folder nor turns a
    // folder into a file.
    QTest::newRow("folder not writable")
        << u"readonly/tracker.norvo"_s << true << 3 << u"cannot save to"_s;
    // The dot resolves to the test's own folder, which is there but can take no profile.
    QTest::newRow("a folder in its place") << u"."_s << true << 3 << u"is a folder"_s;
    QTest::newRow("file exists, replaced") << u"existing"_s << true << 0 << u"settings saved"_s;
}

void TestCli::outputCheckedBeforeTheTrackerIsCalled()
{
    QFETCH(QString, output);
    QFETCH(bool, force);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    const QString existing = dir.filePath(u"existing"_s);
    // One file serves three rows: as the output to protect, as the output to replace, and as a
    // "folder" that is really a file.
    QVERIFY(writeFile(existing, "kept\n"));
    const QString path = dir.filePath(output);
    if (output.startsWith(u"readonly/"_s)) {
        // Permissions do not hold root back, so the row could not fail as expected when the tests
        // run as root.
        if (::geteuid() == 0)
            QSKIP("root writes in any folder");
        // The folder can be listed and entered but not written, which makes the missing write
        // permission the one obstacle.
        QVERIFY(
            QDir(dir.path()).mkdir(u"readonly"_s, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    QStringList args{u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings, u"-o"_s, path};
    if (force)
        args << u"--force"_s;

    const Run read = run(args);
    QCOMPARE(read.status, status);
    QVERIFY2(read.err.contains(message), qPrintable(read.err));
    sim.settle();
    // Three things together show that the refusal came early: nothing reached the tracker, the
    // user was not asked to restart it, and the old file has its old content.
    if (status != 0) {
        QCOMPARE(sim.received(), QByteArray());
        QVERIFY2(!read.err.contains(u"restart the tracker"_s), qPrintable(read.err));
        QCOMPARE(readFile(existing), QByteArray("kept\n"));
        return;
    }
    // The line breaks on both sides make this a whole line of the new profile, which has replaced
    // the earlier text.
    QVERIFY(readFile(existing).contains("\nCallsign=NOCALL\n"));

    // The factory settings ask the same.
    const Run defaults = run({u"defaults"_s, u"-o"_s, existing});
    QCOMPARE(defaults.status, 3);
    QVERIFY2(defaults.err.contains(u"exists; --force replaces it"_s), qPrintable(defaults.err));
}

// The last line on stderr says how the command ended, and the user is asked to restart the
// tracker only when it is being called.
void TestCli::lastWordsTellHowItEnded_data()
{
    QTest::addColumn<QStringList>("args"); // "@file": a file in the test's folder
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<bool>("restartAsked");
    QTest::addColumn<QString>("lastLine");
    // The exact bytes on the line, so one command too many fails the row as well as one too few.
    QTest::addColumn<QByteArray>("received");

    const QStringList plain{};
    QTest::newRow("exit") << QStringList{u"exit"_s, u"--port"_s, u"COM3"_s} << plain << false
                          << u"@EXIT sent twice on COM3: the tracker leaves its set-up mode"_s
                          << QByteArray("@EXIT@EXIT");
    // A port that does not open ends the command before any talk of a restart; the user would
    // restart the tracker for nothing.
    QTest::newRow("exit, no device")
        << QStringList{u"exit"_s, u"--port"_s, u"COM5"_s} << plain << false
        << u"ComPort COM5 (/nonexistent/norvo-tty5) cannot be opened: no such device"_s
        << QByteArray();
    QTest::newRow("read, no device")
        << QStringList{u"read"_s, u"--port"_s, u"COM5"_s} << plain << false
        << u"ComPort COM5 (/nonexistent/norvo-tty5) cannot be opened: no such device"_s
        << QByteArray();
    // Two calls come before the request for the report. The row below expects the same bytes
    // although no report arrives, so a failing read does not ask a second time.
    QTest::newRow("read into a file")
        << QStringList{u"read"_s, u"--port"_s, u"COM3"_s, u"-o"_s, u"@file"_s} << plain << true
        << u"settings saved to @file"_s << QByteArray("@SETUP@SETUP@DISP");
    // (The twenty calls of a tracker that never answers, ten seconds, are timed in the read test.)
    QTest::newRow("read, no report")
        << QStringList{u"read"_s, u"--port"_s, u"COM3"_s} << QStringList{u"--no-report"_s} << true
        << u"Read fails"_s << QByteArray("@SETUP@SETUP@DISP");
}

void TestCli::lastWordsTellHowItEnded()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, simOptions);
    QFETCH(bool, restartAsked);
    QFETCH(QString, lastLine);
    QFETCH(QByteArray, received);

    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3, simOptions));
    const QString file = dir.filePath(u"tracker.norvo"_s);
    args.replaceInStrings(u"@file"_s, file);
    // The placeholder is replaced in the expected line too, because the closing message names the
    // full path.
    lastLine.replace(u"@file"_s, file);
    const Run result = run(args + QStringList{u"--settings"_s, settings});
    QVERIFY2(result.err.endsWith(u"\n"_s), qPrintable(result.err));
    const QStringList lines = result.err.chopped(1).split(u'\n');
    // Compared as a whole and not searched for, so nothing may follow the closing message on
    // standard error.
    QCOMPARE(lines.constLast(), u"norvo-cli: "_s + lastLine);
    // The request to restart appears once or not at all, and when it appears it must come after
    // the message that the port is open: a user who restarts earlier could miss the moment when
    // the tracker listens.
    QCOMPARE(result.err.count(u"restart the tracker now"_s), restartAsked ? 1 : 0);
    if (restartAsked)
        QVERIFY2(result.err.indexOf(u"restart the tracker now"_s) >
                     result.err.indexOf(u"is Open , Connecting"_s),
                 qPrintable(result.err));
    sim.settle();
    QCOMPARE(sim.received(), received);
}

// The tracker answers "@SETUP" but sends no report: the read fails as unanswered. (The twenty
// unanswered tries, a path of ten seconds, are timed against the window in the read test.)
void TestCli::noAnswer()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    PtyTracker tracker;
    QVERIFY(tracker.open());
    tracker.answer({});
    // The tracker played here is put behind COM3 in the settings file, so the program finds it as
    // it would find a real device.
    mapPort(settings, 3, tracker.path());
    QProcess cli;
    // Started without run(), whose blocking wait would keep this process from playing the tracker.
    start(cli, {u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    // The tracker is played by this process: it answers while the test waits here.
    QTRY_VERIFY_WITH_TIMEOUT(cli.state() == QProcess::NotRunning, 10000);
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    // Status 5 is for a tracker that was reached but delivered no report; the port itself worked.
    QCOMPARE(cli.exitCode(), 5);
    QVERIFY2(err.contains(u"Read fails"_s), qPrintable(err));
    QCOMPARE(err.count(u"restart the tracker now"_s), 1);
    QVERIFY(cli.readAllStandardOutput().isEmpty());
    QCOMPARE(tracker.received, QByteArray("@SETUP@SETUP@DISP"));
}

void TestCli::interruptedRead()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    // A simulator that does not answer keeps the program calling, so the signal is sure to arrive
    // in the middle of a read.
    QVERIFY(sim.start(settings, 3, {u"--never-answer"_s}));
    const QString file = dir.filePath(u"never.norvo"_s);
    QProcess cli;
    start(cli, {u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings, u"-o"_s, file});
    QString err;
    // Reading standard error empties it, so each poll adds the new part to err before searching. A
    // message split between two polls is still found.
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromLocal8Bit(cli.readAllStandardError()),
                              err.contains(u"Connection 2/20…"_s)),
                             10000);
    // The signal goes out once the second attempt has been announced, which shows that the program
    // repeats its call and is between attempts.
    QCOMPARE(::kill(pid_t(cli.processId()), SIGINT), 0);
    QVERIFY(cli.waitForFinished(5000));
    err += QString::fromLocal8Bit(cli.readAllStandardError());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    // 130 is 128 plus 2, the number of SIGINT, as a shell would report it. The normal exit checked
    // above tells that the program caught the signal and closed down by itself instead of being
    // killed by it.
    QCOMPARE(cli.exitCode(), 130);
    QVERIFY2(err.contains(u"stopped; the port is closed"_s), qPrintable(err));
    // The third attempt may already have begun when the signal arrives, so the fourth is the first
    // one that must not appear.
    QVERIFY(!err.contains(u"Connection 4/20…"_s));
    // An interrupted read must not leave an empty or partial profile under the name the user gave.
    QVERIFY(!QFile::exists(file));
    // No "@SETUP" after the one that was on its way.
    sim.settle();
    QVERIFY(sim.received().count("@SETUP") <= 3);
}

void TestCli::interruptedWrite()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    const QString file = dir.filePath(u"defaults.norvo"_s);
    QVERIFY(run({u"defaults"_s, u"-o"_s, file}).status == 0);
    QProcess cli;
    start(cli, {u"write"_s, file, u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    // Once the status text has gone out, the write is in its longest pauses.
    QTRY_VERIFY_WITH_TIMEOUT(sim.received().contains("@09"), 10000);
    QCOMPARE(::kill(pid_t(cli.processId()), SIGINT), 0);
    QVERIFY(cli.waitForFinished(5000));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 130);
    sim.settle();
    const QByteArray received = sim.received();
    // Group 17 is the last one of a write, so its absence shows that the write really stopped
    // early.
    QVERIFY(!received.contains("@17"));
    QRegularExpression groups(u"after (\\d+) of 16"_s);
    const auto match = groups.match(err);
    QVERIFY2(match.hasMatch(), qPrintable(err));
    // The count in the message is compared with what was seen on the line: group 09 had gone out
    // before the signal, so fewer than nine would be a miscount, and sixteen would be a completed
    // write.
    const int sent = match.captured(1).toInt();
    QVERIFY2(sent >= 9 && sent < 16, qPrintable(err));
}

void TestCli::portByDevicePathLeavesSettingsAlone()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    // The device is named directly; the settings file does not map it.
    IniFile(settings).write(u"PortMap"_s, u"COM3"_s, u"/nonexistent/elsewhere"_s);
    // The remembered port is set to a wrong one as well. Neither the map nor the memory leads to
    // the simulator now, so the read can succeed through the path alone.
    IniFile(settings).write(u"DURUzuv"_s, u"par5"_s, u"COM7"_s);
    const QByteArray before = readFile(settings);

    const Run read = run({u"read"_s, u"--port"_s, sim.terminal(), u"--settings"_s, settings});
    QVERIFY2(read.status == 0, qPrintable(read.err));
    // Without -o the profile goes to standard output, beginning with its file section.
    QVERIFY(read.out.startsWith("[File]\nFormat=1\n"));
    QVERIFY(read.out.contains("\nCallsign=NOCALL\n"));
    // The wrong entries planted above must survive too: a port given as a path neither corrects
    // the map nor becomes the remembered port.
    QCOMPARE(readFile(settings), before);
}

// A port name in any case is the port the map's keys name in any case; a device path is called
// by that path, never by a port number made up for it.
void TestCli::portAsTheUserNamedIt_data()
{
    QTest::addColumn<QStringList>("args"); // "@terminal": the simulator's device path
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The name is brought to upper case before it is used: the message says COM3 although the user
    // typed "com3".
    QTest::newRow("name in lower case")
        << QStringList{u"read"_s, u"--port"_s, u"com3"_s} << 0 << u"ComPortCOM3 is Open"_s;
    QTest::newRow("device path") << QStringList{u"read"_s, u"--port"_s, u"@terminal"_s} << 0
                                 << u"ComPort@terminal is Open"_s;
    QTest::newRow("device path that does not open")
        << QStringList{u"exit"_s, u"--port"_s, u"/dev/norvo-none"_s} << 4
        << u"ComPort /dev/norvo-none cannot be opened: no such device"_s;
}

void TestCli::portAsTheUserNamedIt()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    args.replaceInStrings(u"@terminal"_s, sim.terminal());
    message.replace(u"@terminal"_s, sim.terminal());
    const Run result = run(args + QStringList{u"--settings"_s, settings});
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // In these rows the third argument is the port. The search respects case, so "ComPort" in the
    // message does not count, but an invented "COM3" would.
    if (args.at(2).contains(u'/'))
        QVERIFY2(!result.err.contains(u"COM"_s), qPrintable(result.err));
}

void TestCli::lastPortOfTheWindow()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 9));
    // The key par5 holds the port the window used last. The command below gives no --port, so this
    // entry is its one way to the simulator.
    IniFile(settings).write(u"DURUzuv"_s, u"par5"_s, u"COM9"_s);
    const Run read = run({u"read"_s, u"--settings"_s, settings});
    QVERIFY2(read.status == 0, qPrintable(read.err));
    QVERIFY2(read.err.contains(u"ComPortCOM9 is Open"_s), qPrintable(read.err));
}

// The window remembering another port while a run goes on: the run stays on the port it began
// with, its write and its exit too.
void TestCli::lastPortTakenOncePerRun()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QString file = dir.filePath(u"club.norvo"_s);
    QVERIFY(run({u"defaults"_s, u"-o"_s, file}).status == 0);
    Simulator first, other;
    // This tracker answers from the third call on. The calls before it leave time to change the
    // remembered port while the run is still connecting.
    QVERIFY(first.start(settings, 3, {u"--answer-from"_s, u"3"_s}));
    QVERIFY(other.start(settings, 4));
    IniFile(settings).write(u"DURUzuv"_s, u"par5"_s, u"COM3"_s);

    QProcess cli;
    start(cli, {u"write"_s, file, u"--connect"_s, u"--settings"_s, settings});
    // The first call on the line shows that the port has been chosen and opened. Changing the
    // entry earlier would test which port is picked, not whether the choice lasts.
    QTRY_VERIFY_WITH_TIMEOUT(first.received().contains("@SETUP"), 10000);
    IniFile(settings).write(u"DURUzuv"_s, u"par5"_s, u"COM4"_s);
    QVERIFY(cli.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QVERIFY2(cli.exitCode() == 0, qPrintable(err));
    first.settle();
    // Factory callsign and SSID 9 in group 01: the write itself went to the first tracker, not
    // just the calls.
    QVERIFY2(first.received().contains("@01NOCALL9"), first.received().constData());
    QVERIFY(first.received().endsWith("@EXIT@EXIT"));
    other.settle();
    // The second tracker was reachable under the port now remembered. A part of the run that
    // looked up the port again would have left bytes here.
    QCOMPARE(other.received(), QByteArray());
}

void TestCli::exitSendsTwoExits()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    const QByteArray before = readFile(settings);
    const Run exit = run({u"exit"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    QVERIFY2(exit.status == 0, qPrintable(exit.err));
    sim.settle();
    // The command is sent twice and nothing else with it: no call, no request for a report.
    QCOMPARE(sim.received(), QByteArray("@EXIT@EXIT"));
    // The port stays the window's to remember.
    QCOMPARE(readFile(settings), before);
}

// A line whose output is held (flow control, a stuck adapter) takes no "@EXIT": the exit says
// so and fails, rather than telling the tracker has left its set-up mode.
void TestCli::exitOnAStoppedLineFails()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    // Output stopped as XOFF stops it: the terminal end takes nothing more from the program.
    const int terminal =
        ::open(QFile::encodeName(sim.terminal()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(terminal >= 0);
    // The stop applies to the terminal, not to this descriptor, so it also holds back what the
    // program writes after opening the same device.
    QCOMPARE(::tcflow(terminal, TCOOFF), 0);
    // Output is resumed and the descriptor closed right after the run, ahead of the checks,
    // because a failed check leaves the function at once.
    const Run exit = run({u"exit"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    ::tcflow(terminal, TCOON);
    ::close(terminal);
    QCOMPARE(exit.status, 4);
    QVERIFY2(
        exit.err.trimmed().endsWith(
            u"@EXIT could not be sent to COM3 ; the tracker may still be in its set-up mode ."_s),
        qPrintable(exit.err));
    // The message of success must be absent too. A user who believed it would unplug a tracker
    // that is still in its set-up mode.
    QVERIFY2(!exit.err.contains(u"leaves its set-up mode"_s), qPrintable(exit.err));
}

// The same inside --connect: a write acknowledged, then a line that takes no "@EXIT" (stopped as
// the last setting arrives) ends the run as failed, not as done.
void TestCli::connectWhoseExitFailsFails()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QString file = dir.filePath(u"club.norvo"_s);
    QVERIFY(run({u"defaults"_s, u"-o"_s, file}).status == 0);
    // A complete report is borrowed from a simulator on another port. The block ends its life
    // before the hand-played tracker starts, and its lines, joined with CR LF, become that
    // tracker's answer.
    QByteArray report;
    {
        Simulator sim;
        QVERIFY(sim.start(settings, 9));
        for (const QByteArray &line : sim.state())
            report += line + "\r\n";
    }
    PtyTracker tracker;
    QVERIFY(tracker.open());
    mapPort(settings, 3, tracker.path());
    const int terminal =
        ::open(QFile::encodeName(tracker.path()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(terminal >= 0);
    // Kept over all deliveries, because a command may arrive in pieces and "@171" could be split
    // between two of them.
    QByteArray received;
    tracker.onReceive = [&](const QByteArray &bytes) {
        received += bytes;
        // Looks at the new bytes alone, so a call is answered when it comes in. A search in the
        // collected bytes would send the answer again with every later delivery.
        if (bytes.contains("@SETUP"))
            tracker.send("SETUP\r\n");
        if (bytes.contains("@DISP"))
            tracker.send(report);
        // Group 17 with value 1, the factory setting for BeepEnable, is the last of the write.
        if (received.contains("@171")) {
            // The acknowledgement travels towards the program and is not held by the stop, which
            // stems the program's own output. The write thus ends well, and the "@EXIT" after it
            // is the first thing that cannot leave.
            tracker.send("OK\r\n");
            ::tcflow(terminal, TCOOFF);
        }
    };
    QProcess cli;
    start(cli,
          {u"write"_s, file, u"--connect"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    QTRY_VERIFY_WITH_TIMEOUT(cli.state() == QProcess::NotRunning, 30000);
    ::tcflow(terminal, TCOON);
    ::close(terminal);
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    // Both messages are expected: the settings did arrive, and the tracker may still be in its
    // set-up mode. The status follows the failure, so a script does not take the run for finished.
    QVERIFY2(err.contains(u"Write successful"_s), qPrintable(err));
    QVERIFY2(err.contains(u"@EXIT could not be sent to COM3"_s), qPrintable(err));
    QCOMPARE(cli.exitCode(), 4);
}

// No port given and none remembered: as in the window, nothing is sent, and it says why.
void TestCli::exitWithoutAPortSendsNothing()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    // A tracker waits on COM1, the lowest port. A program that fell back to the first usable port
    // would betray itself by the bytes it sends there.
    QVERIFY(sim.start(settings, 1));
    const Run exit = run({u"exit"_s, u"--settings"_s, settings});
    QCOMPARE(exit.status, 4);
    // Status 4 is shared with ports that fail to open, so the message has to make clear that no
    // port was chosen.
    QVERIFY2(exit.err.contains(u"no port has been chosen yet"_s), qPrintable(exit.err));
    sim.settle();
    QCOMPARE(sim.received(), QByteArray());
}

// The ports the window's chooser lists (COM1 to COM16 that open), and those whose device is there
// but does not open, with why; a port mapped beyond 16 is no more listed than in the window.
void TestCli::listsPorts()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator low, high;
    QVERIFY(low.start(settings, 2));
    // Port 20 has a working simulator behind it, so its absence from the list is due to its number
    // and not to its device.
    QVERIFY(high.start(settings, 20));
    // /dev/null exists and can be opened as a file but is no terminal, which makes it a device
    // that is present yet unusable as a port.
    mapPort(settings, 5, u"/dev/null"_s);
    // The expected lines stand in the order of the port numbers, and the test compares that order
    // as well.
    QStringList expected{u"COM2\t"_s + low.terminal() + u"\topens"_s,
                         u"COM5\t/dev/null\tcannot be opened: it is not a serial port"_s};
    // A device closed to all but root, who opens anything: no group would help.
    Simulator forbidden;
    // Root could open the closed device, so the row for COM7 is expected from an ordinary user
    // alone.
    if (::geteuid() != 0) {
        QVERIFY(forbidden.start(settings, 7));
        QVERIFY(QFile::setPermissions(forbidden.terminal(), QFileDevice::Permissions()));
        expected << u"COM7\t"_s + forbidden.terminal() + u"\tcannot be opened: permission denied"_s;
    }
    const Run ports = run({u"ports"_s, u"--settings"_s, settings});
    QCOMPARE(ports.status, 0);
    QStringList lines;
    // The description, third of four columns, is whatever the system knows of the device.
    for (const QString &line : QString::fromUtf8(ports.out).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList columns = line.split(u'\t');
        // Checked before the description is taken out: with another number of columns, removing
        // the third would compare the wrong ones.
        QCOMPARE(columns.size(), 4);
        columns.removeAt(2);
        lines << columns.join(u'\t');
    }
    QCOMPARE(lines, expected);
    QVERIFY(ports.out.endsWith('\n'));

    // Without a port that opens, the list still says why, and the status says it failed.
    mapPort(settings, 2, u"/nonexistent/gone"_s);
    // COM2 now points to a device that does not exist, and its line disappears, whereas COM5,
    // present but unusable, stays. With no usable port the status is 4 although a list was
    // printed.
    const Run none = run({u"ports"_s, u"--settings"_s, settings});
    QCOMPARE(none.status, 4);
    QVERIFY2(none.out.startsWith("COM5\t/dev/null\t"), none.out.constData());
    QVERIFY2(none.err.contains(u"norvo-cli: no port opens"_s), qPrintable(none.err));
}

// A settings file the window refuses is refused here too, said on stderr, and never waited on.
void TestCli::refusedSettingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Opening a FIFO for reading normally blocks until someone writes to it, so a program that
    // opened the file without looking would hang.
    QTest::newRow("FIFO") << "fifo"
                          << "is not a regular file";
    QTest::newRow("too large") << "large"
                               << "is larger than 1024 KiB";
}

void TestCli::refusedSettingsFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString settings = dir.filePath(u"DURUzuv.ini"_s);
    makeRefusedFile(kind, settings);
    // The shorter limit of ten seconds turns a program stuck on the file into a failure with
    // status -1.
    const Run exit = run({u"exit"_s, u"--settings"_s, settings}, 10000);
    QCOMPARE(exit.status, 4); // no port: the file that would name it is not used
    // An unusable settings file is a warning and not the end: the program names the file and the
    // reason, goes on without it, and fails afterwards for want of a port.
    QVERIFY2(exit.err.contains(settings + u" "_s + reason + u" ; going on without it"_s),
             qPrintable(exit.err));
}

// A profile that is no regular file, or too large for one, is refused at once: never waited on,
// never read without end.
void TestCli::refusedProfile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << u"fifo"_s << u"not a regular file"_s;
    // /dev/zero delivers bytes without end. Reading up to the end of the file would not return and
    // would use more and more memory.
    QTest::newRow("/dev/zero") << u"zero"_s << u"not a regular file"_s;
    QTest::newRow("folder") << u"directory"_s << u"not a regular file"_s;
    QTest::newRow("too large") << u"large"_s << u"the file is far too large"_s;
}

void TestCli::refusedProfile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString profile = dir.filePath(u"club.norvo"_s);
    makeRefusedFile(kind, profile);
    // A dry run needs no simulator, so the profile is the one thing that can go wrong here.
    const Run write = run({u"write"_s, profile, u"--dry-run"_s}, 10000);
    QCOMPARE(write.status, 3);
    QVERIFY2(write.err.contains(profile + u": "_s + reason), qPrintable(write.err));
    QVERIFY(write.out.isEmpty());
}

void TestCli::defaultsAndHelp()
{
    const Run defaults = run({u"defaults"_s});
    QCOMPARE(defaults.status, 0);
    ProfileError error;
    // The output is read back with the profile class the test is built with, so the text printed
    // has to be valid as a profile and not merely look like one.
    const auto profile = Profile::parse(defaults.out, u"stdout"_s, &error);
    QVERIFY2(profile, qPrintable(error.message()));
    QCOMPARE(profile->value(u"Callsign"_s), std::optional<QString>(u"NOCALL"_s));
    QVERIFY(defaults.out.contains("\nProgram=Norvo CONFIG " NORVO_VERSION "\n"));
    // Goes through the list of known keys: a key added to the profile without a factory value
    // fails here.
    for (const Profile::Key &key : Profile::keys())
        QVERIFY2(profile->value(key.name), qPrintable(key.name));

    const Run help = run({u"--help"_s});
    QCOMPARE(help.status, 0);
    // Checks that commands and options are mentioned, not how they are described, so the help text
    // may be reworded.
    for (const char *word : {"ports", "read", "write", "exit", "defaults", "--port", "--verify"})
        QVERIFY2(help.out.contains(word), word);
    // Under the program's name, not the path it was started by.
    QVERIFY2(help.out.startsWith("Usage: norvo-cli [options] command [FILE]\n"),
             help.out.constData());
    // Help that was asked for belongs on standard output; standard error stays empty.
    QVERIFY(help.err.isEmpty());
    const Run version = run({u"--version"_s});
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, QByteArray("norvo-cli " NORVO_VERSION "\n"));
}

namespace {

// One line of a dry run: the bytes to send and the pause listed after them.
struct Listed
{
    QByteArray bytes;
    int pauseMs;
};

// The lines of a dry run: send "text" [hex] then N ms.
QList<Listed> listedSends(const QByteArray &out)
{
    // The bytes come from the hex column, not from the quoted text, in which control characters
    // and backslashes are escaped. One line that does not fit empties the whole result, so a
    // changed format fails the caller's check of the size instead of dropping sends unnoticed.
    QList<Listed> sends;
    const QRegularExpression line(u"^send \"(.*)\" \\[([0-9a-f ]*)\\] then (\\d+) ms$"_s);
    for (const QByteArray &text : out.split('\n')) {
        if (text.isEmpty())
            continue;
        const auto match = line.match(QString::fromLatin1(text));
        if (!match.hasMatch())
            return {};
        sends.append(
            {QByteArray::fromHex(match.captured(2).toLatin1()), match.captured(3).toInt()});
    }
    return sends;
}

} // namespace

// The dry run's listing is the write byte for byte, with the pauses the tracker then sees between
// the sends; it opens no port.
void TestCli::dryRunListsWhatTheWriteSends()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QString file = dir.filePath(u"odd.norvo"_s);
    // Values whose form on the line differs from the file: SSID 12 becomes one character, and the
    // doubled backslash in quotes is a single one. The position ends in "PHG10", two digits short,
    // and must cause a warning without being changed.
    QVERIFY(writeDefaultsWith(file, {{"Ssid=9", "Ssid=12"},
                                     {"MapCorrection=0", "MapCorrection=1"},
                                     {"LongitudeOffset=0", "LongitudeOffset=-16"},
                                     {"VirtualGps=0", "VirtualGps=1"},
                                     {"StatusText=NORVO", "StatusText=\"a\\\\b\""},
                                     {"VirtualGpsPosition=!3035.00N/11417.00ErPHG1010",
                                      "VirtualGpsPosition=!3035.00N/11417.00ErPHG10"}}));

    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    // The port is named and a tracker is connected to it, so the empty line afterwards is the dry
    // run's doing.
    const Run dry =
        run({u"write"_s, file, u"--dry-run"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    QVERIFY2(dry.status == 0, qPrintable(dry.err));
    QVERIFY2(dry.err.contains(u"dry run: 17 sends with 2080 ms of pauses"_s), qPrintable(dry.err));
    QVERIFY2(dry.err.contains(u"the virtual-GPS position does not read as a position (PHG needs "
                              u"four digits); it is sent as it stands"_s),
             qPrintable(dry.err));
    // The SSID follows the callsign as the character at "0" plus its value: 0x30 + 12 = 0x3c,
    // which is "<".
    QVERIFY(dry.out.contains("send \"@01NOCALL<\" [40 30 31 4e 4f 43 41 4c 4c 3c] then 100 ms\n"));
    // The quoted text shows the backslash doubled, but the bytes hold one, 5c. The free text ends
    // with 00 0d 0a, the same ending profileRoundTrip() looks for.
    QVERIFY(dry.out.contains("send \"@09a\\\\b\\x00\\r\\n\" [40 30 39 61 5c 62 00 0d 0a] then "
                             "300 ms\n"));
    const QList<Listed> listed = listedSends(dry.out);
    QCOMPARE(listed.size(), 17);
    sim.settle();
    QCOMPARE(sim.received(), QByteArray()); // no port was opened

    const Run write = run({u"write"_s, file, u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    QVERIFY2(write.status == 0, qPrintable(write.err));
    QVERIFY2(write.err.contains(u"sent as it stands"_s), qPrintable(write.err));
    sim.settle();
    // The sends are joined because the simulator keeps one stream of bytes. Equality of the whole
    // also excludes anything sent that was not listed.
    QByteArray all;
    for (const Listed &send : listed)
        all += send.bytes;
    QCOMPARE(sim.received(), all);
    qsizetype at = 0;
    Simulator::PauseCheck pauses;
    // After the addition, "at" is the index of the next send's first byte, so the gap runs from
    // the last byte of one send to the first of the next: behind a first send of ten bytes, from
    // byte 9 to byte 10. The loop stops one short because no send follows the last pause.
    for (int i = 0; i + 1 < listed.size(); ++i) {
        at += listed[i].bytes.size();
        const qint64 gapUs = sim.arrival(at) - sim.arrival(at - 1);
        QVERIFY2(pauses.shows(gapUs, listed[i].pauseMs),
                 qPrintable(u"after send %1: %2 us, listed %3 ms"_s.arg(i + 1).arg(gapUs).arg(
                     listed[i].pauseMs)));
    }
}

void TestCli::dryRunRefusesWhatTheWriteRefuses()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QString file = dir.filePath(u"bad.norvo"_s);
    QVERIFY(writeDefaultsWith(file, {{"DelayTime=0015", "DelayTime=15"}}));
    const Run dry = run({u"write"_s, file, u"--dry-run"_s, u"--settings"_s, settings});
    QCOMPARE(dry.status, 3);
    // No part of a listing for a profile the write would refuse, not even the groups ahead of the
    // bad key.
    QVERIFY(dry.out.isEmpty());
    QVERIFY2(dry.err.contains(u"DelayTime: must be four digits (0000-9999)"_s),
             qPrintable(dry.err));

    // The profile is still the bad one, yet the status is 2 and not 3: options that exclude each
    // other are reported ahead of the file's faults.
    const Run both = run({u"write"_s, file, u"--dry-run"_s, u"--verify"_s});
    QCOMPARE(both.status, 2);
    // --dry-run belongs to the write; a read given it is a usage error, and the tracker is not
    // called.
    const Run read = run({u"read"_s, u"--dry-run"_s, u"--settings"_s, settings});
    QCOMPARE(read.status, 2);
    const Run lang = run({u"defaults"_s, u"--lang"_s, u"fr"_s});
    QCOMPARE(lang.status, 2);
    QVERIFY(lang.err.contains(u"--lang takes en, zh or both"_s));
}

// --trace with any command: the port's events and bytes, as the window saves them; the trace
// changes nothing on the line.
void TestCli::traceOfEveryCommand()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    const QString file = dir.filePath(u"t.norvo"_s);
    const QString readTrace = dir.filePath(u"read.trace"_s);
    const Run read = run({u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings, u"-o"_s,
                          file, u"--trace"_s, readTrace});
    QVERIFY2(read.status == 0, qPrintable(read.err));
    const QString trace = QString::fromUtf8(readFile(readTrace));
    QVERIFY2(trace.startsWith(u"# Norvo CONFIG serial trace"_s), qPrintable(trace));
    // What a helper asks first: which program, run how, on which system.
    const QStringList header = trace.split(u'\n').mid(1, 2);
    // The command line is recorded with its arguments as they were given, full paths included, and
    // the program under its plain name.
    QCOMPARE(header.value(0),
             u"# Norvo CONFIG " NORVO_VERSION ", run as: norvo-cli read --port "
             u"COM3 --settings %1 -o %2 --trace %3"_s.arg(settings, file, readTrace));
    QCOMPARE(header.value(1), u"# system: "_s + QSysInfo::prettyProductName());
    // The device path is put between \Q and \E so that its characters are taken literally in the
    // pattern. Opening the port is the event at time zero.
    QVERIFY2(QRegularExpression(
                 u"\n +0 open    COM3 \\(\\Q%1\\E\\) 9600,n,8,1, flow control none, at "_s.arg(
                     sim.terminal()))
                 .match(trace)
                 .hasMatch(),
             qPrintable(trace));
    // A line shows the same bytes twice, as text and in hex: "@SETUP" is 40 53 45 54 55 50.
    QVERIFY(trace.contains(u" send    \"@SETUP\" [40 53 45 54 55 50]\n"_s));
    QVERIFY(trace.contains(u" recv    \"SETUP\\r\\n"_s));
    QVERIFY(trace.contains(u" send    \"@DISP\" [40 44 49 53 50]\n"_s));
    QVERIFY(trace.contains(u"01 NOCALL9\\r\\n"_s));
    QVERIFY(trace.trimmed().endsWith(u" close   COM3 (%1)"_s.arg(sim.terminal())));

    // A write with and without a trace: the same bytes, and the traced one's sends are its trace.
    QList<QByteArray> received;
    const QString writeTrace = dir.filePath(u"write.trace"_s);
    // Each pass gets a new simulator in the same starting state, so a difference between the two
    // streams can only come from the trace.
    for (const bool traced : {false, true}) {
        Simulator target;
        QVERIFY(target.start(settings, 4));
        QStringList args{u"write"_s, file, u"--port"_s, u"COM4"_s, u"--settings"_s, settings};
        if (traced)
            args << u"--trace"_s << writeTrace;
        const Run write = run(args);
        QVERIFY2(write.status == 0, qPrintable(write.err));
        target.settle();
        received << target.received();
    }
    QCOMPARE(received[1], received[0]);
    QByteArray traced;
    for (const QString &line : QString::fromUtf8(readFile(writeTrace)).split(u'\n')) {
        // The event's name starts at column 10, after the time, and is padded to eight characters.
        // The hex is taken from behind the last "[", as the quoted text may contain one too, and
        // the closing bracket is cut off.
        if (line.mid(10, 8) == u"send    ")
            traced += QByteArray::fromHex(line.section(u'[', -1).chopped(1).toLatin1());
    }
    // The trace is compared with what the untraced run delivered: it must be complete and in
    // order, and must not have changed what it records.
    QCOMPARE(traced, received[0]);

    // A port that does not open is in the trace with its reason; a trace that cannot be written
    // stops the command before the port is touched.
    const QString failTrace = dir.filePath(u"fail.trace"_s);
    // No simulator was mapped to COM9, so the open fails. The trace still gets written, since a
    // failed open is what a user would want to look up in it.
    const Run missing = run(
        {u"exit"_s, u"--port"_s, u"COM9"_s, u"--settings"_s, settings, u"--trace"_s, failTrace});
    QCOMPARE(missing.status, 4);
    QVERIFY2(
        readFile(failTrace).contains(" fail    COM9 (/nonexistent/norvo-tty9): no such device\n"),
        readFile(failTrace).constData());
    const Run unwritable = run({u"exit"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings,
                                u"--trace"_s, dir.filePath(u"no/such/folder/t"_s)});
    QCOMPARE(unwritable.status, 3);
    QVERIFY2(unwritable.err.contains(u"no/such/folder does not exist"_s),
             qPrintable(unwritable.err));
    sim.settle();
    // The command with the impossible trace named COM3, where this simulator listens. An "@EXIT"
    // here would mean that the port was used before the trace file was checked.
    QVERIFY(!sim.received().contains("@EXIT"));
}

// A trace is an output like -o: checked with the other files before any of them is written or the
// port opens, never made over a file the command reads, and over an existing file only with
// --force.
void TestCli::traceWritesOverNothing_data()
{
    QTest::addColumn<QStringList>("args"); // "@name": that file in the test's folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("the profile of a dry run")
        << QStringList{u"write"_s, u"@club.norvo"_s, u"--dry-run"_s, u"--trace"_s, u"@club.norvo"_s}
        << 2 << u"the trace @club.norvo is also the profile FILE"_s;
    // --force permits replacing an old file, not destroying the command's own input: the status
    // stays 2.
    QTest::newRow("the profile, forced")
        << QStringList{u"write"_s,   u"@club.norvo"_s, u"--port"_s,     u"COM3"_s,
                       u"--force"_s, u"--trace"_s,     u"@club.norvo"_s}
        << 2 << u"the trace @club.norvo is also the profile FILE"_s;
    // The trace goes through a symbolic link and the next row through a hard link. Comparing names
    // would see two different files, although a write to either would overwrite the profile.
    QTest::newRow("the profile through a link")
        << QStringList{u"write"_s,   u"@club.norvo"_s, u"--port"_s,     u"COM3"_s,
                       u"--force"_s, u"--trace"_s,     u"@link.norvo"_s}
        << 2 << u"the trace @link.norvo is also the profile FILE"_s;
    QTest::newRow("the profile by another name")
        << QStringList{u"write"_s,   u"@club.norvo"_s, u"--dry-run"_s,
                       u"--force"_s, u"--trace"_s,     u"@hard.norvo"_s}
        << 2 << u"the trace @hard.norvo is also the profile FILE"_s;
    // Named in the C locale, whose characters are ASCII alone.
    QTest::newRow("a name beyond ASCII")
        << QStringList{u"defaults"_s, u"-o"_s, u"@été.norvo"_s, u"--trace"_s, u"@été.norvo"_s} << 2
        << u"the trace @été.norvo is also the output -o"_s;
    QTest::newRow("the settings file")
        << QStringList{u"exit"_s,    u"--port"_s,  u"COM3"_s,
                       u"--force"_s, u"--trace"_s, u"@DURUzuv.ini"_s}
        << 2 << u"the trace @DURUzuv.ini is also the settings file"_s;
    // Neither file exists yet, so there is nothing on disk to compare. "./new.norvo" and
    // "new.norvo" have to be recognised as the same place from the paths.
    QTest::newRow("the output, not there yet")
        << QStringList{u"read"_s,       u"--port"_s,  u"COM3"_s,        u"-o"_s,
                       u"@new.norvo"_s, u"--trace"_s, u"@./new.norvo"_s}
        << 2 << u"the trace @./new.norvo is also the output -o"_s;
    QTest::newRow("an existing file") << QStringList{u"ports"_s, u"--trace"_s, u"@backup.norvo"_s}
                                      << 3 << u"@backup.norvo exists; --force replaces it"_s;
    // The trace would be fine here, but the output is refused. The test checks afterwards that
    // t.trace was not created, so both outputs are judged before either is made.
    QTest::newRow("an existing file, output refused")
        << QStringList{u"read"_s,     u"--port"_s, u"COM3"_s,         u"--trace"_s,
                       u"@t.trace"_s, u"-o"_s,     u"@backup.norvo"_s}
        << 3 << u"@backup.norvo exists; --force replaces it"_s;
    QTest::newRow("a folder") << QStringList{u"exit"_s, u"--port"_s, u"COM3"_s, u"--trace"_s,
                                             u"@."_s}
                              << 3 << u"is a folder"_s;
    // The one row that succeeds: an unrelated old file may be replaced when the user asks for it.
    QTest::newRow("an existing file, forced")
        << QStringList{u"exit"_s,    u"--port"_s,        u"COM3"_s,
                       u"--trace"_s, u"@backup.norvo"_s, u"--force"_s}
        << 0 << u"sent twice on COM3"_s;
}

void TestCli::traceWritesOverNothing()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    const QString profile = dir.filePath(u"club.norvo"_s);
    QVERIFY(run({u"defaults"_s, u"-o"_s, profile}).status == 0);
    // Three relatives of the profile: a symbolic link to it, a hard link that is the same file,
    // and further down a copy that is a separate file and may be replaced.
    QVERIFY(QFile::link(profile, dir.filePath(u"link.norvo"_s)));
    QCOMPARE(::link(QFile::encodeName(profile).constData(),
                    QFile::encodeName(dir.filePath(u"hard.norvo"_s)).constData()),
             0);
    const QString backup = dir.filePath(u"backup.norvo"_s);
    QVERIFY(QFile::copy(profile, backup));
    const QByteArray profileBytes = readFile(profile), settingsBytes = readFile(settings);
    for (QString &arg : args) {
        if (arg.startsWith(u'@'))
            arg = dir.filePath(arg.mid(1));
    }
    // Every "@" of the message becomes the folder's path, matching the paths put into the
    // arguments above.
    message.replace(u"@"_s, dir.path() + u"/"_s);

    // The locale is set for every row, although one row alone needs it, so the others show that
    // plain names work there as well.
    const Run result = run(args + QStringList{u"--settings"_s, settings}, 30000, {u"LC_ALL=C"_s});
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // Holds for the successful row too: whatever becomes of the trace, the profile is left as it
    // was.
    QCOMPARE(readFile(profile), profileBytes);
    QVERIFY(!QFile::exists(dir.filePath(u"été.norvo"_s)));
    sim.settle();
    QCOMPARE(readFile(settings), settingsBytes);
    if (status != 0) {
        QCOMPARE(sim.received(), QByteArray());
        // The backup is compared with the profile it was copied from, so a refusal that had
        // already emptied the file would be noticed.
        QCOMPARE(readFile(backup), profileBytes);
        QVERIFY(!QFile::exists(dir.filePath(u"new.norvo"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"t.trace"_s)));
    } else {
        QVERIFY(readFile(backup).startsWith("# Norvo CONFIG serial trace"));
    }
}

// --connect: the tracker is called as a read calls it, written, and told to leave its set-up mode
// whatever the write's outcome; the status is the write's.
void TestCli::connectCallsWritesAndLetsGo()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QString file = dir.filePath(u"club.norvo"_s);
    QVERIFY(writeDefaultsWith(file, {{"Callsign=NOCALL", "Callsign=BG7CLB"}}));

    Simulator sim;
    // The first call stays unanswered, so the program has to repeat it as it would for a tracker
    // that is still starting.
    QVERIFY(sim.start(settings, 3, {u"--answer-from"_s, u"2"_s}));
    const Run connected = run({u"write"_s, file, u"--connect"_s, u"--verify"_s, u"--port"_s,
                               u"COM3"_s, u"--settings"_s, settings});
    QVERIFY2(connected.status == 0, qPrintable(connected.err));
    QVERIFY(connected.out.isEmpty());
    QVERIFY2(connected.err.contains(u"restart the tracker now"_s), qPrintable(connected.err));
    QVERIFY2(connected.err.contains(u"the tracker holds every setting"_s),
             qPrintable(connected.err));
    sim.settle();
    const QByteArray received = sim.received();
    // Called until it answered, its report asked for, written, read back, let go.
    QVERIFY2(QRegularExpression(u"^(@SETUP){2,3}@DISP@01BG7CLB9.*@171(@SETUP)+@DISP@EXIT@EXIT$"_s,
                                QRegularExpression::DotMatchesEverythingOption)
                 .match(QString::fromLatin1(received))
                 .hasMatch(),
             received.constData());
    QVERIFY(sim.state().contains("01 BG7CLB9"));

    Simulator deaf;
    // This tracker acknowledges nothing. All groups up to the last are still sent and both exits
    // follow, while the status remains that of the write, 6.
    QVERIFY(deaf.start(settings, 4, {u"--ack"_s, u"never"_s}));
    const Run unacknowledged =
        run({u"write"_s, file, u"--connect"_s, u"--port"_s, u"COM4"_s, u"--settings"_s, settings});
    QCOMPARE(unacknowledged.status, 6);
    deaf.settle();
    QVERIFY(deaf.received().endsWith("@171@EXIT@EXIT"));

    // A call answered without the report: nothing is written, and the tracker is left alone.
    Simulator silent;
    QVERIFY(silent.start(settings, 5, {u"--no-report"_s}));
    const Run unanswered =
        run({u"write"_s, file, u"--connect"_s, u"--port"_s, u"COM5"_s, u"--settings"_s, settings});
    // Without a report the run ends as a read would, with status 5. The bytes below contain
    // neither a setting nor an exit.
    QCOMPARE(unanswered.status, 5);
    silent.settle();
    QCOMPARE(silent.received(), QByteArray("@SETUP@SETUP@DISP"));
}

// A script that feeds a loop of --connect calls from its standard input: the call reads none of
// it, and a newline in it stops nothing.
void TestCli::connectLeavesStandardInputAlone()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QString file = dir.filePath(u"club.norvo"_s);
    QVERIFY(run({u"defaults"_s, u"-o"_s, file}).status == 0);
    const QString list = dir.filePath(u"list.txt"_s);
    // The empty line matters: a program that took a line break on its input as the order to stop
    // would be stopped by it.
    const QByteArray lines("first.norvo\n\nsecond.norvo\n");
    QVERIFY(writeFile(list, lines));

    Simulator sim;
    // The calls left unanswered keep the program waiting for a while, which is when it would
    // notice input if it were listening.
    QVERIFY(sim.start(settings, 3, {u"--answer-from"_s, u"3"_s}));
    QProcess script;
    script.setStandardInputFile(list);
    // The shell puts the program's path in $0 and its arguments in "$@". After it, cat prints what
    // is left of the shared standard input, and the program's status is handed on as the script's.
    script.start(u"/bin/sh"_s, {u"-c"_s, u"\"$0\" \"$@\"; status=$?; cat; exit $status"_s,
                                u"" NORVO_CLI_PATH ""_s, u"write"_s, file, u"--connect"_s,
                                u"--port"_s, u"COM3"_s, u"--settings"_s, settings});
    QVERIFY(script.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(script.readAllStandardError());
    QVERIFY2(script.exitCode() == 0, qPrintable(err));
    // The list comes out whole, so the program took nothing from it. As both write to the same
    // output, this also shows that the program printed nothing there.
    QCOMPARE(script.readAllStandardOutput(), lines);
    QVERIFY2(!err.contains(u"Read stopped"_s), qPrintable(err));
    sim.settle();
    QVERIFY(sim.received().endsWith("@EXIT@EXIT"));
}

// --repeat: tracker after tracker, each a new simulator on the same port (the cable moved to the
// next tracker), a line on stdout for each; Ctrl+C while waiting ends it, and the status says
// whether every tracker was written and verified.
void TestCli::repeatProgramsTrackerAfterTracker()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QString file = dir.filePath(u"club.norvo"_s);
    QVERIFY(writeDefaultsWith(file, {{"Callsign=NOCALL", "Callsign=BG7CLB"}}));

    QProcess cli;
    std::unique_ptr<Simulator> sim = std::make_unique<Simulator>();
    // This simulator falls silent once it has been told to exit, as a tracker does that has left
    // its set-up mode. Otherwise the next round would call the tracker just finished.
    QVERIFY(sim->start(settings, 3, {u"--answer-until-exit"_s, u"--version"_s, u"SIM 1"_s}));
    start(cli, {u"write"_s, file, u"--connect"_s, u"--verify"_s, u"--repeat"_s, u"--port"_s,
                u"COM3"_s, u"--settings"_s, settings});
    QList<QByteArray> received;
    for (int round = 1; round <= 3; ++round) {
        // The tracker has been let go: it answers no call any more.
        QTRY_VERIFY_WITH_TIMEOUT(sim->received().count("@EXIT") == 2, 30000);
        received << sim->received();
        // Replacing the simulator stands for moving the cable. After the third round none is
        // started, which leaves the program waiting for a fourth tracker.
        sim = std::make_unique<Simulator>();
        if (round < 3) {
            const QString version = u"SIM %1"_s.arg(round + 1);
            QVERIFY(sim->start(settings, 3, {u"--answer-until-exit"_s, u"--version"_s, version}));
        }
    }
    // Ctrl+C is the regular way to end a repeated run, so the status is 0 if the trackers went
    // well and not 130, as it is for an interrupted read or write.
    QCOMPARE(::kill(pid_t(cli.processId()), SIGINT), 0);
    QVERIFY(cli.waitForFinished(10000));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QVERIFY2(cli.exitCode() == 0, qPrintable(err));
    // Number, tracker version and outcome, separated by tabs. The differing versions prove that
    // each line belongs to its own simulator.
    QCOMPARE(cli.readAllStandardOutput(), QByteArray("1\tSIM 1\twritten and verified\n"
                                                     "2\tSIM 2\twritten and verified\n"
                                                     "3\tSIM 3\twritten and verified\n"));
    QVERIFY2(err.contains(u"tracker 3: written and verified; connect the next one"_s),
             qPrintable(err));
    QVERIFY2(err.trimmed().endsWith(u"3 tracker(s): all written"_s), qPrintable(err));
    // Each tracker got the whole write between its report and the read back.
    for (const QByteArray &bytes : received)
        QVERIFY2(bytes.contains("@DISP@01BG7CLB9") && bytes.contains("@171@SETUP"),
                 bytes.constData());
}

// A long --repeat run: a tracker that already holds the file (the same one again) is not written
// and counted apart, a line failing mid-write says how many groups went out on both streams, a
// verify's differences carry the tracker's number, the waiting is told, and the trace marks
// each tracker's round.
void TestCli::repeatTellsEachTrackerApart()
{
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QString file = dir.filePath(u"club.norvo"_s);
    QVERIFY(writeDefaultsWith(file, {{"Callsign=NOCALL", "Callsign=BG7CLB"}}));
    const QString trace = dir.filePath(u"repeat.trace"_s);

    const QStringList untilExit{u"--answer-until-exit"_s};
    // Four trackers with four outcomes: written and verified, already holding the file, a line
    // that drops during the write, and one that does not keep its callsign. Their order fixes the
    // numbers in the messages expected below.
    const QList<QStringList> trackers{
        untilExit + QStringList{u"--version"_s, u"SIM 1"_s},
        // Already holds the file.
        untilExit + QStringList{u"--version"_s, u"SIM 2"_s, u"--set"_s, u"@01BG7CLB9"_s},
        // The line drops at its fifth command: @SETUP, @DISP, then three groups.
        untilExit + QStringList{u"--version"_s, u"SIM 3"_s, u"--hangup-after"_s, u"6"_s},
        // Keeps no callsign.
        untilExit + QStringList{u"--version"_s, u"SIM 4"_s, u"--refuse"_s, u"01"_s},
    };
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Shortens the time before the program says that it is still waiting, so the test need not sit
    // through the normal interval.
    environment.insert(u"NORVO_WAITING_NOTE_MS"_s, u"1"_s);
    cli.setProcessEnvironment(environment);
    start(cli, {u"write"_s, file, u"--connect"_s, u"--verify"_s, u"--repeat"_s, u"--port"_s,
                u"COM3"_s, u"--settings"_s, settings, u"--trace"_s, trace});
    QString err;
    // Collects standard error over all polls. Text read in one round has to remain searchable in
    // the next, and the checks after the run use the same collection.
    const auto errSays = [&](const QString &text) {
        err += QString::fromLocal8Bit(cli.readAllStandardError());
        return err.contains(text);
    };
    // The trackers are numbered from 1 as in the messages, hence the index n - 1. A simulator is
    // stopped as soon as its number has been reported, before the next takes over the port.
    for (int n = 1; n <= trackers.size(); ++n) {
        Simulator sim;
        QVERIFY(sim.start(settings, 3, trackers[n - 1]));
        QTRY_VERIFY2_WITH_TIMEOUT(errSays(u"tracker %1: "_s.arg(n)), qPrintable(err), 30000);
        sim.stop();
    }
    // No tracker now: the run says it waits, and for how long.
    QTRY_VERIFY2_WITH_TIMEOUT(errSays(u"still waiting for tracker 5 ("_s), qPrintable(err), 10000);
    // Interrupted while waiting again, so the status tells about the trackers so far. One of them
    // failed on its port, and that gives 4 although others went well.
    QCOMPARE(::kill(pid_t(cli.processId()), SIGINT), 0);
    QVERIFY(cli.waitForFinished(10000));
    err += QString::fromLocal8Bit(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 4);

    const QStringList out = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n');
    // A difference found by the read back starts with the tracker's number and precedes that
    // tracker's result line. The empty string at the end is what follows the last line break.
    QCOMPARE(out, QStringList({u"1\tSIM 1\twritten and verified"_s,
                               u"2\tSIM 2\talready holds these settings"_s,
                               u"3\tSIM 3\tport failed after 3 of 16 setting groups"_s,
                               u"4\tCallsign: file \"BG7CLB\", tracker \"NOCALL\""_s,
                               u"4\tSIM 4\twritten, 1 settings differ"_s, QString()}));
    for (const QString &line :
         {u"tracker 2 already holds every setting of %1; not written again"_s.arg(file),
          u"tracker 3: port failed after 3 of 16 setting groups; connect the next one"_s,
          u"tracker 4: written, 1 settings differ; connect the next one"_s})
        QVERIFY2(err.contains(line), qPrintable(line + u"\n"_s + err));
    QVERIFY2(QRegularExpression(u"still waiting for tracker 5 \\(\\d+ s\\); Ctrl\\+C ends"_s)
                 .match(err)
                 .hasMatch(),
             qPrintable(err));
    // The total counts the trackers written to: 1 verified, 1 with differences and 1 failed make
    // 3. The one that already held the settings is told separately, which accounts for the fourth.
    QVERIFY2(err.trimmed().endsWith(u"3 tracker(s): 1 written and verified, 1 differ after "
                                    u"writing, 1 failed; 1 already held these settings"_s),
             qPrintable(err));

    // Each round's lines follow its tracker's note.
    const QString traced = QString::fromUtf8(readFile(trace));
    qsizetype at = 0;
    // The search starts from the previous note, so the notes must come in order. The fifth is
    // there although no fifth tracker came: a round begins with the waiting.
    for (int n = 1; n <= 5; ++n) {
        const qsizetype note = traced.indexOf(u" note    tracker %1\n"_s.arg(n), at);
        QVERIFY2(note > at, qPrintable(traced));
        at = note;
    }
    // The first callsign sent has to lie between the notes of trackers 1 and 2, so a note marks
    // the beginning of its round and not the end.
    QVERIFY(traced.indexOf(u"\"@01BG7CLB9\""_s) > traced.indexOf(u"note    tracker 1"_s));
    QVERIFY(traced.indexOf(u"\"@01BG7CLB9\""_s) < traced.indexOf(u"note    tracker 2"_s));
}

void TestCli::messagesFollowTheLocale_data()
{
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<QStringList>("lang");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("chinese");
    // A Chinese locale gives both languages and not Chinese alone; that takes an explicit "--lang
    // zh", as a later row shows.
    QTest::newRow("LANG zh") << QStringList{u"LANG=zh_CN.UTF-8"_s} << QStringList{} << true << true;
    // LC_MESSAGES outranks LANG, so an English LANG does not matter here. The value also shows
    // that another region, without an encoding, counts as Chinese.
    QTest::newRow("LC_MESSAGES zh") << QStringList{u"LANG=en_US.UTF-8"_s, u"LC_MESSAGES=zh_TW"_s}
                                    << QStringList{} << true << true;
    // LC_ALL outranks the others, so the Chinese LANG below it has no effect.
    QTest::newRow("LC_ALL over LANG") << QStringList{u"LANG=zh_CN.UTF-8"_s, u"LC_ALL=C.UTF-8"_s}
                                      << QStringList{} << true << false;
    QTest::newRow("LANG en") << QStringList{u"LANG=en_GB.UTF-8"_s} << QStringList{} << true
                             << false;
    // TZ has no say in the language. It is there so that the list is not empty, because run()
    // leaves the environment as it is for an empty list, and the machine's own locale would
    // decide.
    QTest::newRow("nothing set") << QStringList{u"TZ=UTC"_s} << QStringList{} << true << false;
    // The option wins over the environment in both directions, here and in the next row.
    QTest::newRow("--lang zh") << QStringList{u"LANG=en_GB.UTF-8"_s}
                               << QStringList{u"--lang"_s, u"zh"_s} << false << true;
    QTest::newRow("--lang en") << QStringList{u"LANG=zh_CN.UTF-8"_s}
                               << QStringList{u"--lang"_s, u"en"_s} << true << false;
    QTest::newRow("--lang both") << QStringList{u"LANG=C"_s} << QStringList{u"--lang"_s, u"both"_s}
                                 << true << true;
}

// The program's own lines and the session's statuses alike, in the chosen languages only.
void TestCli::messagesFollowTheLocale()
{
    QFETCH(QStringList, locale);
    QFETCH(QStringList, lang);
    QFETCH(bool, english);
    QFETCH(bool, chinese);
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    Simulator sim;
    QVERIFY(sim.start(settings, 3));
    const Run read =
        run(QStringList{u"read"_s, u"--port"_s, u"COM3"_s, u"--settings"_s, settings} + lang, 30000,
            locale);
    QVERIFY2(read.status == 0, qPrintable(read.err));
    // The lists mix lines of the program itself, such as the request to restart, with statuses of
    // the connection, so a language setting that reached just one of the two sources would show.
    const QStringList englishLines{u"restart the tracker now"_s, u"Connection 1/20…"_s,
                                   u"Connection is successful"_s, u"tracker version: NORVO SIM"_s};
    const QStringList chineseLines{u"请立刻重新启动设备"_s, u"连接第1/20次"_s, u"连接成功"_s,
                                   u"设备版本：NORVO SIM"_s};
    // Compared with the flag instead of merely required, so a line in a language that was not
    // chosen fails just as a missing one does.
    for (const QString &line : englishLines)
        QVERIFY2(read.err.contains(line) == english, qPrintable(line + u": "_s + read.err));
    for (const QString &line : chineseLines)
        QVERIFY2(read.err.contains(line) == chinese, qPrintable(line + u": "_s + read.err));
    // The four sample lines cannot stand for the whole output. The range U+4E00 to U+9FFF holds
    // the common Chinese characters, so any other untranslated line is caught as well.
    if (!chinese)
        QVERIFY2(!QRegularExpression(u"[\\x{4e00}-\\x{9fff}]"_s).match(read.err).hasMatch(),
                 qPrintable(read.err));
}

// An application object without a window system: the trackers played by this process need an event
// loop, and the tests can run where there is no display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
