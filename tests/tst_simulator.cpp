// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/reportdecoding.h"
#include "fakefields.h"
#include "link/inifile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The simulator under test, spoken to through its terminal end with plain POSIX calls.
class Simulator
{
public:
    // Starts the program with the given options and takes the first line it prints as the path of
    // its terminal. If no line comes within 5 s, the program ends early, or the terminal won't
    // open, m_fd stays -1. A constructor can't fail a test, so tests check isReady() before
    // sending.
    explicit Simulator(const QStringList &args)
    {
        m_process.start(QStringLiteral(NORVO_SIM_PATH), args);
        QElapsedTimer clock;
        clock.start();
        // Waits in steps of 100 ms so that the loop also notices a program that has ended. Without
        // the state check, a start refused for bad options would cost the full 5 s.
        while (!m_process.canReadLine() && clock.elapsed() < 5000 &&
               m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(100);
        // This uses up the first line of standard output, so a test that wants to look at that
        // output itself has to run its own QProcess.
        m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        if (m_path.isEmpty())
            return;
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test.
        // O_NONBLOCK makes read and write return at once, so the time limits rest with poll and
        // the loops below.
        m_fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return;
        termios raw{};
        tcgetattr(m_fd, &raw);
        // Raw mode turns off echo, line buffering and the translation of CR and LF. Without it the
        // terminal layer could change the "\r\n" and NUL bytes that the tests compare exactly.
        cfmakeraw(&raw);
        tcsetattr(m_fd, TCSANOW, &raw);
    }
    // Closes the terminal first, then asks the program to end and kills it if it is still there
    // after 5 s. A test that has already waited for the end skips the signals.
    ~Simulator()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
        // After a kill this collects the ended process, so that QProcess isn't destroyed while it
        // still counts as running.
        m_process.waitForFinished(1000);
    }

    // A descriptor of 0 or more means that the path was printed and the terminal opened.
    bool isReady() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    QProcess &process() { return m_process; }

    void send(const QByteArray &bytes) const
    {
        // A non-blocking write may take only part of the bytes, so the loop goes on from `done`. A
        // full buffer (EAGAIN) or an interruption (EINTR) is tried again; another error ends the
        // send without a report, and shows up when the test looks for its reply.
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
        // Commands are cut apart at quiet gaps; the program always leaves one of 10 ms or more.
        QTest::qSleep(20);
    }

    // Everything received until `count` bytes (or, with 0, `ms` milliseconds of waiting) are
    // in, then a little longer to catch anything extra.
    QByteArray receive(qsizetype count, int ms = 3000) { return receiveUntil(count, 0, ms); }
    // Counts '\n' bytes in place of a length, for a report whose number of lines is known but not
    // its size. Gives up after `ms`, with whatever has come by then.
    QByteArray receiveLines(int lines, int ms = 3000) { return receiveUntil(0, lines, ms); }

    // True once the far end has hung up.
    bool hungUp(int ms) const
    {
        // POLLHUP is reported without being asked for. Waiting input also ends the poll, so the
        // result describes the first event that arrives, not the whole of `ms`.
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 1 && (p.revents & POLLHUP) != 0;
    }

private:
    // Shared by receive() and receiveLines(), which pass 0 for the limit they don't use. With both
    // at 0, done() stays false and the loop runs for the full `ms`, which is how a test shows that
    // nothing was sent.
    QByteArray receiveUntil(qsizetype count, int lines, int ms)
    {
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        const auto done = [&] {
            return (count > 0 && bytes.size() >= count) ||
                   (lines > 0 && bytes.count('\n') >= lines);
        };
        while (clock.elapsed() < ms && !done())
            readFor(&bytes, 10);
        // One more read after the limit is met. A reply with surplus bytes then comes back longer
        // than expected and fails the comparison, where stopping at `count` would have hidden
        // them.
        readFor(&bytes, 50);
        return bytes;
    }
    // Waits up to `ms` for input and makes a single read of at most 4096 bytes, so longer replies
    // are put together by repeated calls. A timeout, or an event without input, leaves `bytes` as
    // it was.
    void readFor(QByteArray *bytes, int ms)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1 || (p.revents & POLLIN) == 0)
            return;
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0)
            bytes->append(buffer, n);
    }

    QProcess m_process;
    QString m_path;
    // Stays -1 until the terminal is open; the destructor closes it only if it is 0 or more.
    int m_fd = -1;
};

// Turns setting commands into options: {"@021", "@033"} becomes --set @021 --set @033, in the same
// order.
QStringList sets(const QStringList &commands)
{
    QStringList args;
    for (const QString &command : commands)
        args << u"--set"_s << command;
    return args;
}

// Gives an empty list if the file can't be opened, so a check on its contents fails instead of
// crashing. Empty lines are dropped, which also removes the piece after the last '\n'. A '\r' is
// kept, so that a test can object to it.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Ends a status, comment or position sent over the line. The length has to be given: read as a C
// string, the literal would stop at its leading NUL and be empty.
const QByteArray freeTextEnd("\0\r\n", 3);

} // namespace

// The class holds no data: each test starts its own simulator with its own options and files, so
// no test depends on what another one left behind.
class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void answersSetup_data();
    void answersSetup();
    void reportDecodesToSettings_data();
    void reportDecodesToSettings();
    void takesSettingCommands_data();
    void takesSettingCommands();
    void logsReceivedBytes();
    void portMapEntryLastsAsLongAsTheSimulator_data();
    void portMapEntryLastsAsLongAsTheSimulator();
    void portMapOnAFreshAccount();
    void hangsUpAfterCommands();
    void endsOnSignal_data();
    void endsOnSignal();
};

void TestSimulator::answersSetup_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<QByteArray>>("sends");
    QTest::addColumn<QList<QByteArray>>("replies"); // one per send

    const QByteArray setup = "@SETUP";
    QTest::newRow("first") << QStringList{} << QList<QByteArray>{setup, setup}
                           << QList<QByteArray>{"SETUP\r\n", "SETUP\r\n"};
    // Two calls go unanswered and the third is answered. The fourth shows that the answers then go
    // on.
    QTest::newRow("from the third")
        << QStringList{u"--answer-from"_s, u"3"_s} << QList<QByteArray>(4, setup)
        << QList<QByteArray>{"", "", "SETUP\r\n", "SETUP\r\n"};
    QTest::newRow("never") << QStringList{u"--never-answer"_s} << QList<QByteArray>(3, setup)
                           << QList<QByteArray>{"", "", ""};
    // The noise ends in a '\n' of its own, so the real answer still starts on a new line.
    QTest::newRow("garbage") << QStringList{u"--garbage"_s} << QList<QByteArray>{setup}
                             << QList<QByteArray>{"\x7f#~\xff\nSETUP\r\n"};
    // The 3000 bytes come after the answer and have no line end, so the expected reply is 7 + 3000
    // = 3007 bytes, which fits into a single read only if it is under 4096 and arrives whole.
    QTest::newRow("long line") << QStringList{u"--long-line"_s, u"3000"_s}
                               << QList<QByteArray>{setup}
                               << QList<QByteArray>{"SETUP\r\n" + QByteArray(3000, 'X')};
    // The read sends "@DISP" right behind the "@SETUP" that finds the tracker answering.
    QTest::newRow("report right behind")
        << QStringList{} << QList<QByteArray>{"@SETUP@DISP"}
        << QList<QByteArray>{"SETUP\r\n"
                             "00 NORVO SIM 1.0\r\n01 NOCALL9\r\n02 4\r\n03 1\r\n04 1\r\n05 2\r\n"
                             "06 >/\r\n07 1\r\n08 0015\r\n09 NORVO\r\n10 144.640MHz\r\n12 0\r\n"
                             "13 1\r\n14 0PP\r\n15 0!3035.00N/11417.00ErPHG1010\r\n16 144.6400\r\n"
                             "17 1\r\n"};
    // Every setting in the tracker's own encoding, as the protocol gives it: lists numbered from
    // 1 (PTT delay, output, transmit mode) or from 0 (path), the SSID as "0" + SSID, offsets as
    // "P" + offset with -16 as "!", the callsign filled to six, the position to 27 characters.
    QTest::newRow("report of settings given at start")
        << sets({u"@01N0CALL:"_s, u"@021"_s, u"@033"_s, u"@040"_s, u"@050"_s, u"@06&\\"_s,
                 u"@075"_s, u"@080600"_s, u"@09Status @09"_s, u"@10Comment"_s, u"@121"_s, u"@130"_s,
                 u"@141!}"_s, u"@151!1234.56N/12345.67E>ABCDEFGHIJ"_s, u"@16430.1250"_s, u"@170"_s})
        << QList<QByteArray>{"@DISP"}
        << QList<QByteArray>{"00 NORVO SIM 1.0\r\n01 N0CALL:\r\n02 1\r\n03 3\r\n04 0\r\n05 0\r\n"
                             "06 &\\\r\n07 5\r\n08 0600\r\n09 Status @09\r\n10 Comment\r\n"
                             "12 1\r\n13 0\r\n14 1!}\r\n15 1!1234.56N/12345.67E>ABCDEFG\r\n"
                             "16 430.1250\r\n17 0\r\n"};
    // "AB>" comes back as "AB    >": the last character is the SSID ('>' is '0' + 14) and the rest
    // is filled to six. "@151" alone gets no reply, because the position is still to come in the
    // next send; the OK follows that. An empty status is kept as "09 " with nothing behind the
    // blank.
    QTest::newRow("report of settings taken over the line")
        << QStringList{}
        << QList<QByteArray>{"@01AB>",
                             "@027",
                             "@053",
                             "@140#!",
                             "@151",
                             "!0100.00S/00200.00W-" + freeTextEnd,
                             "@09" + freeTextEnd,
                             "@DISP"}
        << QList<QByteArray>{"OK\r\n",
                             "OK\r\n",
                             "OK\r\n",
                             "OK\r\n",
                             "",
                             "OK\r\n",
                             "OK\r\n",
                             "00 NORVO SIM 1.0\r\n01 AB    >\r\n02 7\r\n03 1\r\n04 1\r\n05 3\r\n"
                             "06 >/\r\n07 1\r\n08 0015\r\n09 \r\n10 144.640MHz\r\n12 0\r\n"
                             "13 1\r\n14 0#!\r\n15 1!0100.00S/00200.00W-\r\n16 144.6400\r\n"
                             "17 1\r\n"};
    // "@EXIT" gets no reply, and here a later "@SETUP" is still answered.
    QTest::newRow("exit") << QStringList{} << QList<QByteArray>{setup, "@EXIT", "@EXIT", setup}
                          << QList<QByteArray>{"SETUP\r\n", "", "", "SETUP\r\n"};
    // With this option the first "@EXIT" ends the answers for good. The second one is there to
    // show that it doesn't switch them on again.
    QTest::newRow("until exit") << QStringList{u"--answer-until-exit"_s}
                                << QList<QByteArray>{setup, setup, "@EXIT", setup, "@EXIT", setup}
                                << QList<QByteArray>{"SETUP\r\n", "SETUP\r\n", "", "", "", ""};
}

void TestSimulator::answersSetup()
{
    QFETCH(QStringList, args);
    QFETCH(QList<QByteArray>, sends);
    QFETCH(QList<QByteArray>, replies);

    Simulator sim(args);
    QVERIFY(sim.isReady());
    // Each reply is read before the next send goes out, so a late or surplus answer is charged to
    // the send that caused it.
    for (qsizetype i = 0; i < sends.size(); ++i) {
        sim.send(sends[i]);
        // An expected silence can be shown only by waiting, so it gets 150 ms plus the 50 ms of
        // the last read. An expected reply may take up to 3 s but ends the wait as soon as its
        // bytes are in.
        QCOMPARE(sim.receive(replies[i].size(), replies[i].isEmpty() ? 150 : 3000), replies[i]);
    }
}

void TestSimulator::reportDecodesToSettings_data()
{
    QTest::addColumn<QStringList>("args");
    // Holds just the settings that differ; the test lays them over the defaults, so a row needn't
    // repeat the others.
    QTest::addColumn<Snapshot>("changes"); // from the factory defaults

    QTest::newRow("factory defaults") << QStringList{} << Snapshot{};
    // Shows where the tracker's encoding and the stored value differ. ':' is '0' + 10, so the SSID
    // is 10. Output "3" counts from 1 and is stored as 2. In the offsets, '!' stands for -16 and
    // '}' is 'P' + 45 (80 + 45 = 125).
    QTest::newRow("every setting changed")
        << sets({u"@01N0CALL:"_s, u"@021"_s, u"@033"_s, u"@040"_s, u"@050"_s, u"@06&\\"_s,
                 u"@074"_s, u"@080600"_s, u"@09Status @09"_s, u"@10Comment"_s, u"@121"_s, u"@130"_s,
                 u"@141!}"_s, u"@151!1234.56N/12345.67E>ABCDEFG"_s, u"@16430.1250"_s, u"@170"_s})
        << Snapshot{
               {u"Callsign"_s, u"N0CALL"_s},
               {u"Ssid"_s, u"10"_s},
               {u"PttDelay"_s, u"60ms"_s},
               {u"OutputMode"_s, u"2"_s},
               {u"MicE"_s, u"0"_s},
               {u"DigiPath"_s, u"Non"_s},
               {u"SymbolCode"_s, u"&"_s},
               {u"SymbolTable"_s, u"\\"_s},
               {u"TransMode"_s, u"Smart"_s},
               {u"DelayTime"_s, u"0600"_s},
               {u"StatusText"_s, u"Status @09"_s},
               {u"CommentText"_s, u"Comment"_s},
               {u"DigiEnable"_s, u"1"_s},
               {u"SavePower"_s, u"0"_s},
               {u"MapCorrection"_s, u"1"_s},
               {u"LongitudeOffset"_s, u"-16"_s},
               {u"LatitudeOffset"_s, u"45"_s},
               {u"VirtualGps"_s, u"1"_s},
               {u"VirtualGpsPosition"_s, u"!1234.56N/12345.67E>ABCDEFG"_s},
               {u"Frequency"_s, u"430.1250"_s},
               {u"BeepEnable"_s, u"0"_s},
           };
    // "@121" asks for 1, yet 2 is expected: with this version text, decoding puts its own value in
    // place of the one reported.
    QTest::newRow("version locks DigiEnable")
        << QStringList{u"--version"_s, u"ASIMT 1.0"_s, u"--set"_s, u"@121"_s}
        << Snapshot{{u"Version"_s, u"ASIMT 1.0"_s}, {u"DigiEnable"_s, u"2"_s}};
    QTest::newRow("version locks SavePower")
        << QStringList{u"--version"_s, u"ASIM4 1.0"_s}
        << Snapshot{{u"Version"_s, u"ASIM4 1.0"_s}, {u"SavePower"_s, u"2"_s}};
    // The blanks added to fill the callsign stay in the decoded value; the last character, '3', is
    // '0' + 3 and gives the SSID.
    QTest::newRow("short callsign filled to six")
        << sets({u"@01AB3"_s}) << Snapshot{{u"Callsign"_s, u"AB    "_s}, {u"Ssid"_s, u"3"_s}};
}

void TestSimulator::reportDecodesToSettings()
{
    QFETCH(QStringList, args);
    QFETCH(Snapshot, changes);

    FakeFields expectedFields;
    expectedFields.loadDefaults();
    expectedFields.setText(Field::Version, u"NORVO SIM 1.0"_s);
    // Built from the defaults, then the version the simulator reports, then the row's changes. The
    // changes go in last so that they win, as the version rows need.
    Snapshot expected = snapshot(expectedFields);
    expected.insert(changes);

    Simulator sim(args);
    QVERIFY(sim.isReady());
    sim.send("@DISP");
    const QByteArray report = sim.receiveLines(17);
    QVERIFY2(report.endsWith("\r\n"), report.constData());
    // Dropping the last '\n' first keeps split from adding an empty piece at the end. Each line
    // still carries its '\r', which the loop checks and then cuts off.
    const QList<QByteArray> lines = report.chopped(1).split('\n');

    QStringList codes;
    // Not filled with defaults beforehand: the values compared at the end have to come from the
    // report.
    FakeFields decoded;
    for (const QByteArray &line : lines) {
        QVERIFY2(line.endsWith('\r'), line.constData());
        codes << QString::fromLatin1(line.left(2));
        decodeReport(QString::fromLatin1(line.chopped(1)), decoded);
    }
    // Compared as a list, so a missing, repeated or misplaced code fails even if the decoded
    // values happen to match. Code 11 isn't part of the report.
    QCOMPARE(codes, QStringList({u"00"_s, u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s, u"06"_s,
                                 u"07"_s, u"08"_s, u"09"_s, u"10"_s, u"12"_s, u"13"_s, u"14"_s,
                                 u"15"_s, u"16"_s, u"17"_s}));
    QCOMPARE(snapshot(decoded), expected);
}

void TestSimulator::takesSettingCommands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<QByteArray>>("sends");
    // A line the state file must hold at the end. For a command that is refused it is the old
    // value, which shows that nothing was changed.
    QTest::addColumn<QString>("stateLine");
    // The replies to all sends of the row together, since the test reads only after the last one.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("note"); // on standard error, for a command not taken

    // An empty argument list, shared by the rows that start the simulator without options.
    const QStringList each;
    QTest::newRow("callsign") << each << QList<QByteArray>{"@01N0CALL:"} << u"01 N0CALL:"_s
                              << QByteArray("OK\r\n") << QString();
    // The "@05" is part of the text. A command of free text runs to its end mark, not to the next
    // '@'.
    QTest::newRow("status with an @ inside")
        << each << QList<QByteArray>{"@09a @05 b" + freeTextEnd} << u"09 a @05 b"_s
        << QByteArray("OK\r\n") << QString();
    QTest::newRow("empty comment") << each << QList<QByteArray>{"@10" + freeTextEnd} << u"10 "_s
                                   << QByteArray("OK\r\n") << QString();
    QTest::newRow("offsets") << each << QList<QByteArray>{"@141!}"} << u"14 1!}"_s
                             << QByteArray("OK\r\n") << QString();
    QTest::newRow("position in a send of its own")
        << each << QList<QByteArray>{"@151", "!1234.56N/12345.67E>@05" + freeTextEnd}
        << u"15 1!1234.56N/12345.67E>@05"_s << QByteArray("OK\r\n") << QString();
    // Switching off needs no position: "@150" is acknowledged at once and the stored position
    // stays.
    QTest::newRow("virtual gps off")
        << each << QList<QByteArray>{"@150"} << u"15 0!3035.00N/11417.00ErPHG1010"_s
        << QByteArray("OK\r\n") << QString();
    // Both commands are acknowledged, hence two OKs, although the state line checks just the
    // first.
    QTest::newRow("two in one send") << each << QList<QByteArray>{"@053@171"} << u"05 3"_s
                                     << QByteArray("OK\r\nOK\r\n") << QString();
    // A value not of its setting's form is neither kept nor acknowledged, and said why.
    const auto notTaken = [&](const char *name, const QByteArray &command, const QString &line,
                              const QString &note) {
        // Expects no reply, the default value still in the state file, and the given words on
        // standard error.
        QTest::newRow(name) << each << QList<QByteArray>{command} << line << QByteArray() << note;
    };
    notTaken("refused", "@058", u"05 2"_s, u"path \"8\""_s);
    notTaken("path numbered from 0", "@054", u"05 2"_s, u"path \"4\": wants one digit, 0"_s);
    notTaken("PTT delay numbered from 1", "@020", u"02 4"_s, u"delay \"0\": wants one digit, 1"_s);
    notTaken("output numbered from 1", "@030", u"03 1"_s, u"output \"0\": wants one digit, 1"_s);
    notTaken("transmit mode numbered from 1", "@076", u"07 1"_s,
             u"mode \"6\": wants one digit, 1 (Manual) to 5 (Smart+Manual)"_s);
    notTaken("switch", "@172", u"17 1"_s, u"beep \"2\": wants one digit, 0 (off) to 1 (on)"_s);
    // 'A' is '0' + 17, past the last SSID character, '?' for 15.
    notTaken("SSID beyond 15", "@01NOCALLA", u"01 NOCALL9"_s, u"SSID character"_s);
    notTaken("callsign of seven", "@01NOCALLS9", u"01 NOCALL9"_s, u"up to six"_s);
    notTaken("symbol table", "@06>A", u"06 >/"_s, u"table"_s);
    notTaken("delay of three digits", "@08015", u"08 0015"_s, u"four digits"_s);
    // '@' is where 'P' - 16 would fall, but -16 is written as '!', so '@' itself is refused.
    notTaken("offset as @", "@141@P", u"14 0PP"_s, u"offset characters"_s);
    // '~' is 'P' + 46, one more than the largest offset.
    notTaken("offset beyond 45", "@141P~", u"14 0PP"_s, u"offset characters"_s);
    notTaken("frequency without its point", "@1614464000", u"16 144.6400"_s, u"xxx.xxxx"_s);
    notTaken("frequency of seven", "@16144.640", u"16 144.6400"_s, u"xxx.xxxx"_s);
    notTaken("status without its end", "@09NEW", u"09 NORVO"_s, u"without its end"_s);
    notTaken("position with the switch", "@151!1234.56N/12345.67E>" + freeTextEnd,
             u"15 0!3035.00N/11417.00ErPHG1010"_s, u"send of its own"_s);
    notTaken("no such setting", "@11A", u"05 2"_s, u"no setting command"_s);
    // A code given to --refuse is passed over without a reply and without the "ignored command"
    // note. The single OK belongs to "@052".
    QTest::newRow("refused code") << QStringList{u"--refuse"_s, u"16"_s}
                                  << QList<QByteArray>{"@16430.1250", "@052"} << u"16 144.6400"_s
                                  << QByteArray("OK\r\n") << QString();
    // The refused position must still be used up as text: the "@05" inside it isn't a command, and
    // the "@053" after it gets the one OK.
    QTest::newRow("refused position, and the next command taken")
        << QStringList{u"--refuse"_s, u"15"_s}
        << QList<QByteArray>{"@151", "!1234.56N/12345.67E>@05" + freeTextEnd, "@053"}
        << u"15 0!3035.00N/11417.00ErPHG1010"_s << QByteArray("OK\r\n") << QString();
    // The setting is kept even though nothing is acknowledged.
    QTest::newRow("ack never") << QStringList{u"--ack"_s, u"never"_s}
                               << QList<QByteArray>{"@052", "@170"} << u"17 0"_s << QByteArray()
                               << QString();
    // Both settings are taken, but just the one of the last group, 17, is acknowledged. The next
    // row leaves that group out and so gets no reply at all.
    QTest::newRow("ack last") << QStringList{u"--ack"_s, u"last"_s}
                              << QList<QByteArray>{"@053", "@170"} << u"05 3"_s
                              << QByteArray("OK\r\n") << QString();
    QTest::newRow("ack last, no last group")
        << QStringList{u"--ack"_s, u"last"_s} << QList<QByteArray>{"@053"} << u"05 3"_s
        << QByteArray() << QString();
}

void TestSimulator::takesSettingCommands()
{
    QFETCH(QStringList, args);
    QFETCH(QList<QByteArray>, sends);
    QFETCH(QString, stateLine);
    QFETCH(QByteArray, reply);
    QFETCH(QString, note);

    QTemporaryDir dir;
    const QString state = dir.filePath(u"state"_s);
    Simulator sim(args << u"--state"_s << state);
    QVERIFY(sim.isReady());
    const QStringList before = readLines(state);
    // Checked without waiting: the state file has to be complete by the time the simulator has
    // printed its terminal path.
    QCOMPARE(before.size(), 17);

    for (const QByteArray &bytes : sends)
        sim.send(bytes);
    QCOMPARE(sim.receive(reply.size(), reply.isEmpty() ? 150 : 3000), reply);

    // Tried again for a while, since a reply doesn't prove that the file has been rewritten yet.
    QTRY_VERIFY2(readLines(state).contains(stateLine), qPrintable(readLines(state).join('|')));
    const QStringList after = readLines(state);
    QCOMPARE(after.size(), 17);
    for (const QString &line : after)
        QVERIFY(!line.contains(u'\r'));
    QCOMPARE(after.first(), u"00 NORVO SIM 1.0"_s);

    QByteArray err;
    // Reading standard error empties it, so the text is gathered in `err`. Without that, a note
    // seen by one call would be lost to the check after it.
    const auto said = [&] {
        err += sim.process().readAllStandardError();
        return QString::fromLatin1(err);
    };
    if (!note.isEmpty())
        QTRY_VERIFY2(said().contains(note), err.constData());
    // Works both ways: a refused command must be noted, and a row without a note must not cause
    // one.
    QVERIFY2(said().contains(u"ignored command"_s) == !note.isEmpty(), err.constData());
}

void TestSimulator::logsReceivedBytes()
{
    // Started before the simulator so that its reading is an upper limit for the time stamps in
    // the log.
    QElapsedTimer sinceBeforeStart;
    sinceBeforeStart.start();
    QTemporaryDir dir;
    const QString log = dir.filePath(u"log"_s);
    Simulator sim({u"--log"_s, log});
    QVERIFY(sim.isReady());

    // Bytes above 127, a NUL and a line end are among these, to show that the hexadecimal log
    // keeps them unchanged.
    const QList<QByteArray> sends = {"@SETUP", "@052", "@09\xe9t\xe9" + freeTextEnd};
    for (const QByteArray &bytes : sends)
        sim.send(bytes);

    QByteArray logged;
    QList<qint64> times;
    // Reads the log afresh on each try, so both results are cleared first. A line is a time, a
    // blank and the bytes in hexadecimal; one that isn't in two parts gets the time -1, which
    // fails the checks below.
    const auto readLog = [&] {
        logged.clear();
        times.clear();
        for (const QString &line : readLines(log)) {
            const QStringList parts = line.split(u' ');
            times << (parts.size() == 2 ? parts[0].toLongLong() : -1);
            logged += QByteArray::fromHex(parts.last().toLatin1());
        }
        return logged;
    };
    // Every byte, in the order sent, each chunk stamped later than the one before it. The stamps
    // count microseconds since the simulator started, so none can exceed the time since before
    // it was started.
    QTRY_COMPARE(readLog(), sends.join());
    // Nanoseconds to microseconds, the unit of the stamps. Taken after the bytes have been found
    // in the log, so no stamp can be later.
    const qint64 ceiling = sinceBeforeStart.nsecsElapsed() / 1000;
    QVERIFY(times.first() >= 0);
    for (qsizetype i = 1; i < times.size(); ++i)
        QVERIFY(times[i] > times[i - 1]);
    QVERIFY2(times.last() <= ceiling, qPrintable(u"%1 > %2"_s.arg(times.last()).arg(ceiling)));
}

void TestSimulator::portMapEntryLastsAsLongAsTheSimulator_data()
{
    QTest::addColumn<QString>("ending"); // a signal, or the hang-up it was told to do
    QTest::addColumn<bool>("repointed"); // someone else has changed the entry meanwhile
    QTest::newRow("SIGTERM") << u"SIGTERM"_s << false;
    QTest::newRow("SIGINT") << u"SIGINT"_s << false;
    QTest::newRow("hang-up") << u"hangup"_s << false;
    QTest::newRow("entry pointed elsewhere") << u"SIGTERM"_s << true;
}

void TestSimulator::portMapEntryLastsAsLongAsTheSimulator()
{
    QFETCH(QString, ending);
    QFETCH(bool, repointed);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"DURUzuv.ini"_s);
    // Holds another port's entry, and COM7 as a value outside the port map. Both must come through
    // unchanged when COM7 is added and taken away.
    const QByteArray before = "[DURUzuv]\npar5=COM7\n[PortMap]\nCOM3=/dev/ttyUSB5\n";
    {
        // The block closes the file, so its contents are written out before the simulator reads
        // it.
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QStringList args{u"--portmap"_s, ini, u"--com"_s, u"7"_s};
    if (ending == u"hangup")
        args << u"--hangup-after"_s << u"1"_s;
    Simulator sim(args);
    QVERIFY(sim.isReady());
    const QStringList lines = readLines(ini);
    QVERIFY2(lines.contains(u"par5=COM7"_s), qPrintable(lines.join('|')));
    const qsizetype section = lines.indexOf(u"[PortMap]"_s);
    QVERIFY2(section >= 0, qPrintable(lines.join('|')));
    // The line has to stand below the section's header. If it is missing, indexOf gives -1, which
    // fails here as well.
    QVERIFY(lines.indexOf(u"COM7="_s + sim.path()) > section);
    // Written as "com7", yet the file is expected to hold a single COM7 line at the end: the key
    // is matched without regard to case and keeps its spelling.
    if (repointed)
        QVERIFY(IniFile(ini).write(u"PortMap"_s, u"com7"_s, u"/dev/ttyUSB0"_s));

    if (ending == u"hangup")
        sim.send("@SETUP");
    else
        QCOMPARE(::kill(pid_t(sim.process().processId()), ending == u"SIGINT" ? SIGINT : SIGTERM),
                 0);
    QVERIFY(sim.process().waitForFinished(3000));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray expected = before;
    // The simulator takes away only an entry that still points to its own terminal. One changed by
    // someone else stays; otherwise the file must be back to its first bytes exactly.
    if (repointed)
        expected += "COM7=/dev/ttyUSB0\n";
    QCOMPARE(file.readAll(), expected);
}

// A fresh account has no configuration folder yet: the simulator makes it. A folder that cannot
// be made is said once, with its path.
void TestSimulator::portMapOnAFreshAccount()
{
    QTemporaryDir home;
    const QString ini = home.filePath(u".config/norvo-config/DURUzuv.ini"_s);
    {
        // The block ends this simulator before the second part starts.
        Simulator sim({u"--portmap"_s, ini, u"--com"_s, u"20"_s});
        QVERIFY(sim.isReady());
        QVERIFY2(readLines(ini).contains(u"COM20="_s + sim.path()), qPrintable(ini));
    }

    // An ordinary file stands where a folder is needed, so making the folder below it fails
    // whatever rights the test runs with.
    QFile blocker(home.filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString blocked = home.filePath(u"file/norvo-config/DURUzuv.ini"_s);
    // A plain QProcess, because the Simulator class would read the standard output that has to be
    // checked here.
    QProcess sim;
    sim.start(QStringLiteral(NORVO_SIM_PATH), {u"--portmap"_s, blocked, u"--com"_s, u"20"_s});
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY(sim.readAllStandardOutput().isEmpty());
    const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(err.startsWith(u"norvo-sim: "_s), qPrintable(err));
    // The folder's path is also the start of the file's path, so naming both would count as two.
    QVERIFY2(err.count(home.filePath(u"file/norvo-config"_s)) == 1, qPrintable(err));
}

void TestSimulator::hangsUpAfterCommands()
{
    Simulator sim({u"--hangup-after"_s, u"2"_s});
    QVERIFY(sim.isReady());
    // "@SETUP" counts as the first of the two commands, so the line must still be up to answer it.
    sim.send("@SETUP");
    QCOMPARE(sim.receive(7), QByteArray("SETUP\r\n"));
    sim.send("@052");
    QVERIFY(sim.hungUp(3000));
    QVERIFY(sim.process().waitForFinished(3000));
    // The program ends by itself after the hang-up, with code 0 and without a signal.
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
}

void TestSimulator::endsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestSimulator::endsOnSignal()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString state = dir.filePath(u"state"_s);
    Simulator sim({u"--state"_s, state});
    QVERIFY(sim.isReady());
    sim.send("@053");
    // Waiting for the OK makes sure that the setting was taken before the signal is sent.
    QCOMPARE(sim.receive(4), QByteArray("OK\r\n"));

    QCOMPARE(::kill(pid_t(sim.process().processId()), signal), 0);
    QVERIFY(sim.process().waitForFinished(3000));
    // A process ended by an unhandled signal is reported as CrashExit, so this shows that the
    // simulator catches the signal and leaves in order.
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
    // The state file outlives the program and still holds the last setting.
    QVERIFY(readLines(state).contains(u"05 3"_s));
}

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
