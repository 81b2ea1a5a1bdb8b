// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation without a window: the session against fake fields, a recording view and the
// tracker simulator (or a tracker the test plays) on a pseudo-terminal.
#include "config/fields.h"
#include "config/writegroups.h"
#include "fakefields.h"
#include "ptypair.h"
#include "session/messages.h"
#include "session/portresolver.h"
#include "session/session.h"
#include "session/sessionview.h"
#include "sessionprobe.h"
#include "simfixture.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Section = QStringLiteral("DURUzuv");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void writeReadConfigSettings(Session &session, const QString &port)
{
    SessionProbe::writeReadConfigSettings(session, port);
}

// The front end as the session sees it: every status in order, with the buttons as they stood
// when it was shown, and hooks for what a user does meanwhile.
class RecordingView : public SessionView
{
public:
    struct Shown
    {
        QString text;
        bool readEnabled;
        bool writeEnabled;
    };

    void showStatus(const QString &text) override
    {
        shown.append({text, readEnabled, writeEnabled});
        if (onStatus)
            onStatus(text);
    }
    void setReadCaption(const QString &caption) override { readCaption = caption; }
    void setReadEnabled(bool enabled) override { readEnabled = enabled; }
    void setWriteEnabled(bool enabled) override { writeEnabled = enabled; }
    QString portText() const override { return port; }
    void setPortText(const QString &text) override { port = text; }
    bool ask(const QString &question) override
    {
        questions << question;
        if (onAsk)
            onAsk();
        return answer;
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Shown &s : shown)
            all << s.text;
        return all;
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    QString readCaption = QStringLiteral("Read Config");
    bool readEnabled = true;
    bool writeEnabled = false;
    QString port;
    bool answer = true;
    QStringList questions;
    std::function<void(const QString &)> onStatus;
    std::function<void()> onAsk;
};

// Fields whose comment turns into text the tracker cannot take once the write has reached the
// status text (its second look at it, after the check before anything is sent), as a user typing
// during the pause before the comment would.
class SpoiledDuringWrite : public FakeFields
{
public:
    QString text(Field field) const override
    {
        if (field == Field::StatusText && ++statusReads == 2)
            const_cast<SpoiledDuringWrite *>(this)->FakeFields::setText(
                Field::CommentText, QStringLiteral("\u4E2D\u6587"));
        return FakeFields::text(field);
    }
    mutable int statusReads = 0;
};

// A session after whose every wait the test acts on the line before anything else is handled:
// bytes the tracker sends then are there as the wait ends, before their data event has run.
class ActsAsWaitsEnd : public Session
{
public:
    using Session::Session;

    int waits = 0;
    std::function<void(int wait)> afterWait; // the wait counted from 1

protected:
    void WaitMs(int ms) override
    {
        Session::WaitMs(ms);
        ++waits;
        if (afterWait)
            afterWait(waits);
    }
};

enum class Sequence
{
    Read,
    Write,
    Exit
};

} // namespace

Q_DECLARE_METATYPE(Sequence)

class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newFileHoldsNineLines();
    void existingFileKeepsItsOtherLines();
    void startOnCom10();
    void startFails_data();
    void startFails();
    void readFillsTheFields();
    void writeSendsTheFieldsAndIsAcknowledged();
    void writeStopsWhereAFieldCannotBeSent();
    void ssidOutOfRangeSendsNothing();
    void exitAsksOnce();
    void lineDropEndsTheReadAtOnce();
    void exitEndsOnceWhenTheLineDrops();
    void unwritableSettingsFileStillUsesTheChosenPort();
    void exitAddressesTheTrackerWrittenLast();
    void portFailsAsAWaitEnds_data();
    void portFailsAsAWaitEnds();
    void stopAfterTheFirstReportLine();
    void lateAnswerIsNoAnswerToTheNextRead();
    void answerAtTheDeadlineCounts_data();
    void answerAtTheDeadlineCounts();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
};

void tst_Session::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("DURUzuv.ini"));
    isolatePorts(m_settings);
}

void tst_Session::newFileHoldsNineLines()
{
    RecordingView view;
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    QVERIFY(QFile::remove(m_settings));

    writeReadConfigSettings(session, QStringLiteral("COM3"));

#ifdef Q_OS_WIN
    const QByteArray end = "\r\n";
#else
    const QByteArray end = "\n";
#endif
    const QByteArray expected = "[DURUzuv]" + end + "par5=COM3" + end + "par4=9600" + end +
                                "par1=1" + end + "par3=n" + end + "par2=8" + end + "par0=0" + end +
                                "InBuff=2048" + end + "OutBuff=2048" + end;
    QCOMPARE(readAll(m_settings), expected);
}

void tst_Session::existingFileKeepsItsOtherLines()
{
    RecordingView view;
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    // Hand-edited: other sections and lines, other key order and case, CR LF line ends.
    const QByteArray before = "; kept as it is\r\n"
                              "[Other]\r\n"
                              "par5=COM8\r\n"
                              "\r\n"
                              "[durUZUV]\r\n"
                              "OutBuff=512\r\n"
                              "PAR5=COM12\r\n"
                              "note=left alone\r\n"
                              "par4=4800\r\n"
                              "par1=2\r\n"
                              "par3=e\r\n"
                              "par2=7\r\n"
                              "par0=2\r\n"
                              "inbuff=x\r\n"
                              "[PortMap]\r\n"
                              "COM1=/nonexistent/a\r\n";
    writeAll(m_settings, before);

    writeReadConfigSettings(session, QStringLiteral("COM3"));

    QByteArray expected = before;
    expected.replace("OutBuff=512", "OutBuff=2048")
        .replace("PAR5=COM12", "PAR5=COM3")
        .replace("par4=4800", "par4=9600")
        .replace("par1=2", "par1=1")
        .replace("par3=e", "par3=n")
        .replace("par2=7", "par2=8")
        .replace("par0=2", "par0=0")
        .replace("inbuff=x", "inbuff=2048");
    QCOMPARE(readAll(m_settings), expected);
    QCOMPARE(SessionProbe::ReadINI(session, QStringLiteral("durUZUV"), QStringLiteral("Par5"),
                                   m_settings),
             QStringLiteral("COM3"));
}

void tst_Session::startOnCom10()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 10));
    RecordingView view;
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    writeReadConfigSettings(session, QStringLiteral("COM10"));
    // Never read: the line settings stay 9600,n,8,1 whatever these say.
    SessionProbe::WriteINI(session, Section, QStringLiteral("par4"), QStringLiteral("300"),
                           m_settings);
    SessionProbe::WriteINI(session, Section, QStringLiteral("par3"), QStringLiteral("e"),
                           m_settings);

    QVERIFY(SessionProbe::START(session));

    QCOMPARE(openHere(sim.terminal()), 1);
    QCOMPARE(session.status(), QStringLiteral("串口COM10已经打开,正在连接......") + CrLf +
                                   QStringLiteral("ComPortCOM10 is Open , Connecting....."));
}

void tst_Session::startFails_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("named"); // in both lines of the message

    QTest::newRow("no such device") << "par5"
                                    << "COM5" << QStringList{"COM5", "/nonexistent/norvo-tty5"};
    QTest::newRow("par0 not a number") << "par0"
                                       << "none" << QStringList{"COM3", "par0"};
    QTest::newRow("InBuff not a number") << "InBuff"
                                         << "big" << QStringList{"COM3", "InBuff"};
    QTest::newRow("OutBuff beyond 16 bits") << "OutBuff"
                                            << "65536" << QStringList{"COM3", "OutBuff"};
    QTest::newRow("par5 without a number") << "par5"
                                           << "COMX" << QStringList{"COMX"};
    QTest::newRow("empty port name") << "par5"
                                     << "" << QStringList{};
    // A number beyond the built-in map names no device until the port map gives it one.
    QTest::newRow("COM20 not mapped") << "par5"
                                      << "COM20" << QStringList{"COM20", "PortMap"};
}

void tst_Session::startFails()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, named);

    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    RecordingView view;
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    writeReadConfigSettings(session, QStringLiteral("COM3"));
    SessionProbe::WriteINI(session, Section, key, value, m_settings);

    QVERIFY(!SessionProbe::START(session));

    QCOMPARE(openHere(sim.terminal()), 0);
    const QStringList lines = session.status().split(CrLf);
    QCOMPARE(lines.size(), 2);
    for (const QString &name : named) {
        QVERIFY2(lines[0].contains(name), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(name), qPrintable(lines[1]));
    }
    QVERIFY2(lines[1].contains(QStringLiteral("cannot be opened")), qPrintable(lines[1]));
}

void tst_Session::readFillsTheFields()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, {"--answer-from", "2", "--set", "@01N0CALL:"}));
    RecordingView view;
    view.port = QStringLiteral("COM3");
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);

    QCOMPARE(session.read(), Session::Error::None);

    QCOMPARE(view.texts(),
             (QStringList{Messages::portOpening(QStringLiteral("COM3")), Messages::progress(1, 20),
                          Messages::progress(2, 20), Messages::progress(3, 20),
                          QStringLiteral("Connection is successful(连接成功)") + CrLf,
                          Messages::readOutcome(true)}));
    QCOMPARE(fields.text(Field::Callsign), QStringLiteral("N0CALL"));
    QCOMPARE(fields.text(Field::Ssid), QStringLiteral("10"));
    QCOMPARE(fields.text(Field::Version), QStringLiteral("NORVO SIM 1.0"));
    QCOMPARE(view.readCaption, QStringLiteral("Read Config"));
    QVERIFY(view.readEnabled && view.writeEnabled);
    QCOMPARE(openHere(sim.terminal()), 0);
    sim.settle();
    QCOMPARE(sim.received(), QByteArray("@SETUP@SETUP@SETUP@DISP"));
}

void tst_Session::writeSendsTheFieldsAndIsAcknowledged()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    RecordingView view;
    view.port = QStringLiteral("COM3");
    FakeFields fields;
    fields.loadDefaults();
    fields.setText(Field::Callsign, QStringLiteral("BG7XYZ"));
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    // As a read on the same port leaves it: the write has nothing to store, and each change
    // would cost a write to the disk before the first command.
    writeReadConfigSettings(session, QStringLiteral("COM3"));
    const auto modified = [&] {
        struct stat status = {};
        if (::stat(QFile::encodeName(m_settings).constData(), &status) != 0)
            return qint64(-1);
        return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    };
    const qint64 before = modified();

    QCOMPARE(session.write(), Session::Error::None);

    QCOMPARE(modified(), before);
    QCOMPARE(view.texts(), (QStringList{Messages::writing(), Messages::writeOutcome(true)}));
    // Both buttons stay off until the write is over.
    QVERIFY(!view.shown.first().readEnabled && !view.shown.first().writeEnabled);
    QVERIFY(view.readEnabled && view.writeEnabled);
    sim.settle();
    QVERIFY(sim.received().startsWith("@01BG7XYZ9@052"));
    QVERIFY(sim.received().endsWith("@171"));
    QVERIFY(sim.state().contains("01 BG7XYZ9"));
}

// A comment edited during a pause into text without a one-byte form: the write ends there, says
// what went out, and does not claim success.
void tst_Session::writeStopsWhereAFieldCannotBeSent()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    RecordingView view;
    view.port = QStringLiteral("COM3");
    SpoiledDuringWrite fields;
    fields.loadDefaults();
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);

    QCOMPARE(session.write(), Session::Error::Unsendable);

    QCOMPARE(view.last(), Messages::writeUnsendable(QStringLiteral("Comment Text"), 9));
    QVERIFY(view.last().contains(QStringLiteral("Comment Text")));
    QVERIFY(view.last().contains(QStringLiteral("the settings before it were written")));
    QVERIFY(view.readEnabled && view.writeEnabled);
    QCOMPARE(openHere(sim.terminal()), 0);
    sim.settle();
    QVERIFY(sim.received().endsWith(QByteArray("@09NORVO") + '\0' + "\r\n"));
}

void tst_Session::ssidOutOfRangeSendsNothing()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    RecordingView view;
    view.port = QStringLiteral("COM3");
    FakeFields fields;
    fields.loadDefaults();
    fields.setText(Field::Ssid, QStringLiteral("16"));
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);

    QCOMPARE(session.write(), Session::Error::Check);

    QVERIFY2(view.last().contains(QStringLiteral("SSID")), qPrintable(view.last()));
    sim.settle();
    QCOMPARE(sim.received(), QByteArray());
}

// While the exit is under way (here in START's wait, before its question), a second exit does
// nothing and a read or write is refused instead of taking the exit's port.
void tst_Session::exitAsksOnce()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    RecordingView view;
    FakeFields fields;
    fields.loadDefaults();
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    writeReadConfigSettings(session, QStringLiteral("COM3"));
    QSignalSpy ended(&session, &Session::ended);

    QList<bool> nestedExits;
    QList<Session::Error> nestedTransfers;
    // Answered once; the handler stays set, as clearing it would destroy it while it runs.
    bool nested = false;
    view.onStatus = [&](const QString &text) {
        if (nested || !text.startsWith(QStringLiteral("串口COM3已经打开")))
            return;
        nested = true;
        nestedExits << session.exit() << session.close();
        nestedTransfers << session.read() << session.write();
    };

    QVERIFY(session.exit());

    QCOMPARE(view.questions, QStringList{QStringLiteral("是否退出(EXIT) ?")});
    QCOMPARE(nestedExits, (QList<bool>{false, false}));
    QCOMPARE(nestedTransfers, (QList<Session::Error>{Session::Error::Busy, Session::Error::Busy}));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!session.exit());
    // Once the program is ending, the window may close without asking again.
    QVERIFY(session.close());
    QCOMPARE(view.questions.size(), 1);
    sim.settle();
    QCOMPARE(sim.received(), QByteArray("@EXIT@EXIT"));
}

// The line drops in the read's pause: the read ends at once, and the buttons come back only
// when it has.
void tst_Session::lineDropEndsTheReadAtOnce()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, {"--never-answer", "--hangup-after", "1"}));
    RecordingView view;
    view.port = QStringLiteral("COM3");
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    // The read waits 500 ms after each "@SETUP"; the line drops early in the first of them.
    QElapsedTimer sinceFailure;
    view.onStatus = [&](const QString &text) {
        if (text.contains(QStringLiteral("failed and was closed")))
            sinceFailure.start();
    };

    QCOMPARE(session.read(), Session::Error::LineDropped);
    QVERIFY(sinceFailure.isValid());
    QVERIFY2(sinceFailure.elapsed() < 250, qPrintable(QString::number(sinceFailure.elapsed())));

    const RecordingView::Shown failure = view.shown.last();
    QVERIFY2(failure.text.contains(QStringLiteral("failed and was closed")),
             qPrintable(failure.text));
    QVERIFY(!failure.writeEnabled);
    QVERIFY(!view.texts().contains(Messages::progress(2, 20)));
    QVERIFY(view.readEnabled && view.writeEnabled);
    QCOMPARE(view.readCaption, QStringLiteral("Read Config"));
    // Over at once: a new read is not refused as running.
    view.port = QStringLiteral("COM5");
    QCOMPARE(session.read(), Session::Error::Port);
}

// The tracker hangs up at the first "@EXIT": the program still ends, once, with one question and
// one message about the line.
void tst_Session::exitEndsOnceWhenTheLineDrops()
{
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, {"--hangup-after", "1"}));
    RecordingView view;
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    writeReadConfigSettings(session, QStringLiteral("COM3"));
    QSignalSpy ended(&session, &Session::ended);

    QVERIFY(session.exit());
    QTest::qWait(100);

    QCOMPARE(view.questions.size(), 1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(view.texts().filter(QStringLiteral("failed and was closed")).size(), 1);
    QCOMPARE(openHere(sim.terminal()), 0);
}

// The settings file cannot store the choice (a user without write access): the read still goes
// to the port chosen, not the one the file remembers, and says that the choice was not saved.
void tst_Session::unwritableSettingsFileStillUsesTheChosenPort()
{
    Simulator remembered;
    QVERIFY(remembered.start(m_settings, 21));
    Simulator chosen;
    QVERIFY(chosen.start(m_settings, 20, {"--answer-from", "1"}));
    IniFile(m_settings).write(Section, QStringLiteral("par5"), QStringLiteral("COM21"));
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        QFile::setPermissions(m_settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    QFile::setPermissions(m_settings,
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther);
    const bool writable = IniFile(m_settings).write(Section, QStringLiteral("probe"), {});
    if (writable)
        QSKIP("this user may write any file (root): run as an ordinary user");

    RecordingView view;
    view.port = QStringLiteral("COM20");
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);

    QCOMPARE(session.read(), Session::Error::None);

    QCOMPARE(view.last(), Messages::readOutcome(true, m_settings));
    chosen.settle();
    remembered.settle();
    QCOMPARE(chosen.received(), QByteArray("@SETUP@SETUP@DISP"));
    QCOMPARE(remembered.received(), QByteArray());
}

// Tracker B read last, tracker A written after it: the exit releases A, the one the user dealt
// with last, not the port the read left in the settings.
void tst_Session::exitAddressesTheTrackerWrittenLast()
{
    Simulator a;
    QVERIFY(a.start(m_settings, 3));
    Simulator b;
    QVERIFY(b.start(m_settings, 4));
    RecordingView view;
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    view.port = QStringLiteral("COM4");
    QCOMPARE(session.read(), Session::Error::None);
    view.port = QStringLiteral("COM3");
    QCOMPARE(session.write(), Session::Error::None);

    QVERIFY(session.exit());

    a.settle();
    b.settle();
    QVERIFY(a.received().startsWith("@01NOCALL"));
    QVERIFY(a.received().endsWith("@171@EXIT@EXIT"));
    QCOMPARE(b.received(), QByteArray("@SETUP@SETUP@DISP"));
    QCOMPARE(IniFile(m_settings).read(Section, QStringLiteral("par5")), QStringLiteral("COM3"));
}

// The port fails just as one of a sequence's waits ends, before its own report of the failure
// has come: every sequence ends there as a dropped line, says so once, and gives the buttons
// back (the exit: the program still ends).
void tst_Session::portFailsAsAWaitEnds_data()
{
    QTest::addColumn<Sequence>("sequence");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("failAfter"); // the wait, from 1, at whose end the port fails
    QTest::addColumn<QByteArray>("sent");

    const QStringList never{QStringLiteral("--never-answer")};
    QTest::newRow("read, opening") << Sequence::Read << never << 1 << QByteArray();
    QTest::newRow("read, handshake") << Sequence::Read << never << 2 << QByteArray("@SETUP");
    QTest::newRow("read, report") << Sequence::Read << QStringList() << 3
                                  << QByteArray("@SETUP@SETUP@DISP");
    QTest::newRow("write, first pause")
        << Sequence::Write << QStringList() << 1 << QByteArray("@01NOCALL9");
    QTest::newRow("exit, opening") << Sequence::Exit << QStringList() << 1 << QByteArray();
    QTest::newRow("exit, first @EXIT") << Sequence::Exit << QStringList() << 2 << QByteArray();
    QTest::newRow("exit, second @EXIT")
        << Sequence::Exit << QStringList() << 3 << QByteArray("@EXIT");
}

void tst_Session::portFailsAsAWaitEnds()
{
    QFETCH(Sequence, sequence);
    QFETCH(QStringList, options);
    QFETCH(int, failAfter);
    QFETCH(QByteArray, sent);

    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, options));
    RecordingView view;
    view.port = QStringLiteral("COM3");
    FakeFields fields;
    fields.loadDefaults();
    SettingsFilePorts ports(m_settings);
    FailsAtWait session(m_settings, ports, fields, view);
    writeReadConfigSettings(session, QStringLiteral("COM3"));
    session.failAfter = failAfter;
    // The message names the device that failed, though by then the port maps to another.
    session.beforeFailing = [&] { mapPort(m_settings, 3, QStringLiteral("/dev/ttyUSB9")); };
    QSignalSpy ended(&session, &Session::ended);

    switch (sequence) {
    case Sequence::Read:
        session.read();
        break;
    case Sequence::Write:
        session.write();
        break;
    case Sequence::Exit:
        QVERIFY(session.exit());
        break;
    }

    QCOMPARE(session.error(), Session::Error::LineDropped);
    QString failure = Messages::portFailed(QStringLiteral("COM3"), sim.terminal(),
                                           Messages::reasonFor(SerialControl::Error::Gone, {}));
    // A write says how far it came: its first group went out before the pause.
    if (sequence == Sequence::Write)
        failure = Messages::writeLineDropped(failure, 1, int(writeGroups().size()));
    QCOMPARE(view.last(), failure);
    // The port's own report of the failure, a turn later, is not said again.
    QCoreApplication::processEvents();
    QCOMPARE(view.texts().count(failure), 1);
    if (sequence == Sequence::Exit) {
        QCOMPARE(ended.count(), 1);
    } else {
        QVERIFY(view.readEnabled && view.writeEnabled);
        QCOMPARE(view.readCaption, QStringLiteral("Read Config"));
    }
    QCOMPARE(openHere(sim.terminal()), 0);
    sim.settle();
    QCOMPARE(sim.received(), sent);
}

// Stop pressed in the final second, after the report's first line came: the display says the
// read was stopped (and that the fields may hold only part of the report), not that it
// succeeded.
void tst_Session::stopAfterTheFirstReportLine()
{
    PtyTracker tracker;
    QVERIFY(tracker.open());
    tracker.answer("01 N0CALL9\r\n");
    mapPort(m_settings, 4, tracker.path());
    RecordingView view;
    view.port = QStringLiteral("COM4");
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    When stopper([&] { return fields.text(Field::Callsign) == QStringLiteral("N0CALL"); },
                 [&] { QCOMPARE(session.read(), Session::Error::Stopped); });

    QCOMPARE(session.read(), Session::Error::Stopped);

    QVERIFY(stopper.done);
    QCOMPARE(view.last(), Messages::readStopped(true));
    QVERIFY(!view.texts().contains(Messages::readOutcome(true)));
    QVERIFY(view.readEnabled && view.writeEnabled);
    QCOMPARE(view.readCaption, QStringLiteral("Read Config"));
    QCOMPARE(openHere(tracker.path()), 1); // the tracker's own end
}

// The tracker's answer to the read's second "@SETUP" comes during the final wait, after the read
// has taken the first one: the next read must wait for an answer of its own before "@DISP".
void tst_Session::lateAnswerIsNoAnswerToTheNextRead()
{
    PtyTracker tracker;
    QVERIFY(tracker.open());
    tracker.answer("01 N0CALL9\r\n");
    mapPort(m_settings, 4, tracker.path());
    RecordingView view;
    view.port = QStringLiteral("COM4");
    FakeFields fields;
    SettingsFilePorts ports(m_settings);
    Session session(m_settings, ports, fields, view);
    QCOMPARE(session.read(), Session::Error::None);
    QCOMPARE(tracker.received, QByteArray("@SETUP@SETUP@DISP"));

    // Restarted, it answers only the second "@SETUP" of the next read.
    tracker.received.clear();
    int setups = 0;
    tracker.onReceive = [&](const QByteArray &bytes) {
        if (bytes.contains("@SETUP") && ++setups == 2)
            tracker.send("SETUP\r\n");
        if (bytes.contains("@DISP"))
            tracker.send("01 N0CALL9\r\n");
    };
    QCOMPARE(session.read(), Session::Error::None);
    QCOMPARE(tracker.received, QByteArray("@SETUP@SETUP@SETUP@DISP"));
}

void tst_Session::answerAtTheDeadlineCounts_data()
{
    QTest::addColumn<Sequence>("sequence");
    QTest::newRow("the write's acknowledgement, at its last pause") << Sequence::Write;
    QTest::newRow("the read's report, at its final wait") << Sequence::Read;
}

// What the tracker sends in the last moment of the wait whose outcome is judged next: its bytes
// have come when the wait ends, though their data event has not run. The write is acknowledged,
// the read has its report.
void tst_Session::answerAtTheDeadlineCounts()
{
    QFETCH(Sequence, sequence);
    PtyPair line;
    QVERIFY(line.isValid());
    mapPort(m_settings, 4, line.path());
    RecordingView view;
    view.port = QStringLiteral("COM4");
    FakeFields fields;
    fields.loadDefaults();
    SettingsFilePorts ports(m_settings);
    ActsAsWaitsEnd session(m_settings, ports, fields, view);
    QByteArray sent;
    const auto answerNow = [&](const QByteArray &bytes) {
        QVERIFY(line.write(bytes));
        QVERIFY(line.readableAtTerminal());
    };

    if (sequence == Sequence::Write) {
        // One pause after each group (no virtual GPS): the last one ends the write.
        const int lastPause = int(writeGroups().size());
        session.afterWait = [&](int wait) {
            if (wait == lastPause)
                answerNow("OK\r\n");
        };
        QCOMPARE(session.write(), Session::Error::None);
        QCOMPARE(session.waits, lastPause);
        QCOMPARE(view.last(), Messages::writeOutcome(true));
    } else {
        // The first "@SETUP" is answered at the end of its wait (taken in the next one); the
        // report at the end of the wait after "@DISP".
        bool answered = false;
        session.afterWait = [&](int) {
            sent += line.read(4096, 0);
            if (!answered && sent.contains("@SETUP")) {
                answerNow("SETUP\r\n");
                answered = true;
            } else if (sent.endsWith("@DISP")) {
                answerNow("01 N0CALL9\r\n");
            }
        };
        QCOMPARE(session.read(), Session::Error::None);
        QCOMPARE(sent, QByteArray("@SETUP@SETUP@SETUP@DISP"));
        QCOMPARE(view.last(), Messages::readOutcome(true));
        QCOMPARE(fields.text(Field::Callsign), QStringLiteral("N0CALL"));
    }
}

QTEST_GUILESS_MAIN(tst_Session)
#include "tst_session.moc"
