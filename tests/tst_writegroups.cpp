// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/numbers.h"
#include "config/writechecks.h"
#include "config/writegroups.h"
#include "fakefields.h"

#include <functional>
#include <QLocale>
#include <QTest>

namespace {

// Terminator expected after the status, comment and position texts: a NUL, a carriage return and a
// line feed. The NUL is built from QChar(0) and concatenated, because a "\0" inside a plain C
// string would end the text at that point.
const QString end = QString(QChar(0)) + QStringLiteral("\r\n");
// No test stores this text in the fields, so it must equal what loadDefaults() puts into the
// virtual GPS position. The "!" and the rest go out unchanged between "@151" and the terminator.
const QString position = QStringLiteral("!3035.00N/11417.00ErPHG1010");

// Records sends and pauses in order; pauses appear as "pause N".
class RecordingSink : public WriteSink
{
public:
    // A refusal is decided before the text is recorded, so a refused send leaves no trace in
    // events and the list holds only what the line took.
    bool send(const QString &text) override
    {
        if (refuseSend && refuseSend(text))
            return false;
        events << text;
        return true;
    }
    // The pause is recorded and counted before onPause runs. Whatever the hook changes in the
    // fields therefore takes effect between this pause and the next step of the write.
    bool pause(int ms) override
    {
        events << QStringLiteral("pause %1").arg(ms);
        totalPause += ms;
        if (onPause)
            onPause(ms);
        // With 0 the first operand is true and the counter is never touched, so no pause ends the
        // write. With 3 the counter goes to 2 and 1, both returning true, then to 0, returning
        // false. After that it is 0 again and later pauses would succeed, so the writer has to
        // stop at the first false.
        return !stopAfterPauses || --stopAfterPauses > 0;
    }

    // Sends and pauses share one list, so a comparison checks their order against each other as
    // well as their contents.
    QStringList events;
    int totalPause = 0;
    // Runs inside every pause with its length in milliseconds. Tests use it to edit the fields
    // while a write is under way, as a user could.
    std::function<void(int)> onPause;
    // A send the line does not take: nothing of it is recorded.
    std::function<bool(const QString &)> refuseSend;
    // The pause that ends the write, counted from 1; 0 for none.
    int stopAfterPauses = 0;
};

// Must produce exactly the wording RecordingSink::pause() records, since expected and recorded
// lists are compared as strings.
QString pause(int ms)
{
    return QStringLiteral("pause %1").arg(ms);
}

// One send and one pause for each of the 16 groups, in sending order. That order is not the
// numeric order of the codes: 01, 05, 02, 06, 04, 03, then 07 to 10 and 12 to 17. A group's
// position here is the 1-based number used by the data tables, so "@05" is group 2 and "@12" is
// group 11.
QStringList defaultWrite()
{
    return {"@01NOCALL9",
            pause(100),
            "@052",
            pause(100),
            "@024",
            pause(20),
            "@06>/",
            pause(200),
            "@041",
            pause(20),
            "@031",
            pause(200),
            "@071",
            pause(50),
            "@080015",
            pause(20),
            "@09NORVO" + end,
            pause(300),
            "@10144.640MHz" + end,
            pause(300),
            "@120",
            pause(20),
            "@131",
            pause(20),
            "@140PP",
            pause(30),
            "@150",
            pause(20),
            "@16144.6400",
            pause(50),
            "@171",
            pause(20)};
}

// The events up to and including the pause of the given group (1-based).
QStringList defaultWriteThrough(int group)
{
    // Group 2 ends at index 3, the second pause, so mid(0, 4) returns two sends and two pauses.
    // Sends start with "@", which keeps them from being taken for pauses. Group 0 never matches
    // and yields the whole list, so a caller expecting nothing sent must handle that case itself.
    const QStringList all = defaultWrite();
    qsizetype pauses = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).startsWith("pause") && ++pauses == group)
            return all.mid(0, i + 1);
    }
    return all;
}

using Edit = std::function<void(FakeFields &)>;

// Builds the change without applying it, so a data row can carry it until the test has its own
// fields. The arguments are captured by copy because the edit outlives this call.
Edit setText(Field field, const QString &text)
{
    return [=](FakeFields &f) { f.setText(field, text); };
}
// Check states are 0 for off, 1 for on and 2 for greyed.
Edit setState(Field field, int state)
{
    return [=](FakeFields &f) { f.setCheckState(field, state); };
}
// Applies a before b, so b wins if both touch the same field. Both must hold a callable, since
// calling an empty std::function throws.
Edit both(const Edit &a, const Edit &b)
{
    return [=](FakeFields &f) {
        a(f);
        b(f);
    };
}
// Writes all three options, so the one loadDefaults() selected is cleared too. An index outside 0
// to 2 would leave none selected.
Edit selectOnly(int index)
{
    return [=](FakeFields &f) {
        for (int i = 0; i < 3; ++i)
            f.setOptionSelected(i, i == index);
    };
}

} // namespace

// Lets these types be stored in a QVariant, which addColumn() and QFETCH need. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace,
// and before the first use as a column type.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(WriteCheck)
Q_DECLARE_METATYPE(WriteOutcome::End)

class TestWriteGroups : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, even when a comparison
    // failed and returned early. Without it the German locale set by numbersIgnoreTheLocale()
    // would leak into the tests that follow.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void factoryDefaults();
    void virtualGpsAddsItsSendsAndPauses();
    void group_data();
    void group();
    void offsetBoxesReadAsBeforeWithoutPausing();
    void virtualGpsUncheckedDuringItsPauses();
    void stopsAtAFailedCheck_data();
    void stopsAtAFailedCheck();
    void endsWhereASendOrAPauseFails_data();
    void endsWhereASendOrAPauseFails();
    void checks_data();
    void checks();
    void numbersIgnoreTheLocale();
    void readNumber_data();
    void readNumber();
    void preflight_data();
    void preflight();
};

// Pins the complete write for default fields. The 16 pauses add up to 1470 ms: 100 + 100 + 20 +
// 200 + 20 + 200 + 50 + 20 + 300 + 300 + 20 + 20 + 30 + 20 + 50 + 20.
void TestWriteGroups::factoryDefaults()
{
    FakeFields fields;
    fields.loadDefaults();
    RecordingSink sink;
    QCOMPARE(runWrite(fields, sink).end, WriteOutcome::End::Complete);
    QCOMPARE(sink.events, defaultWrite());
    QCOMPARE(sink.totalPause, 1470);
}

// Switching the virtual GPS on adds two pauses inside its group, 10 ms and 600 ms, so the total
// grows from 1470 to 2080 ms.
void TestWriteGroups::virtualGpsAddsItsSendsAndPauses()
{
    FakeFields fields;
    fields.loadDefaults();
    fields.setCheckState(Field::VirtualGps, 1);
    RecordingSink sink;
    runWrite(fields, sink);
    QCOMPARE(sink.totalPause, 2080);
    const qsizetype at = sink.events.indexOf("@151");
    // The last of the five events, the 20 ms pause, is the ordinary one that follows the group.
    // The two before the position and after it belong to the group itself.
    QCOMPARE(sink.events.mid(at, 5),
             (QStringList{"@151", pause(10), position + end, pause(600), pause(20)}));
    QVERIFY(!sink.events.contains("@150"));
}

// Each row changes some fields and names one group with the events expected from that group alone.
// An empty list means the group sends nothing, not even its code.
void TestWriteGroups::group_data()
{
    QTest::addColumn<bool>("fromDefaults");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("sends");

    using F = Field;
    const Edit none = [](FakeFields &) {};

    // The SSID goes out as one character, the code of "0" plus the number. For 10 that is 48 + 10
    // = 58, a colon, and for 14 it is 62, a greater-than sign.
    QTest::newRow("ssid 10 colon")
        << true << setText(F::Ssid, "10") << 1 << QStringList{"@01NOCALL:"};
    QTest::newRow("ssid 14 greater-than")
        << true << setText(F::Ssid, "14") << 1 << QStringList{"@01NOCALL>"};
    QTest::newRow("ssid 0 typed") << true << setText(F::Ssid, "0") << 1
                                  << QStringList{"@01NOCALL0"};
    // This row and the next tell the rounding rule apart from others: rounding halves up would
    // turn 2.5 into 3, and cutting off the fraction would turn 3.5 into 3.
    QTest::newRow("ssid 2.5 halves to even")
        << true << setText(F::Ssid, "2.5") << 1 << QStringList{"@01NOCALL2"};
    QTest::newRow("ssid 3.5 halves to even")
        << true << setText(F::Ssid, "3.5") << 1 << QStringList{"@01NOCALL4"};
    QTest::newRow("ssid 9.6 rounds")
        << true << setText(F::Ssid, "9.6") << 1 << QStringList{"@01NOCALL:"};
    // The callsign is neither padded nor set apart from the SSID, so "BG7" with the default SSID 9
    // becomes "BG79".
    QTest::newRow("short callsign, no separator")
        << true << setText(F::Callsign, "BG7") << 1 << QStringList{"@01BG79"};
    QTest::newRow("ssid not a number sends nothing")
        << true << setText(F::Ssid, "x") << 1 << QStringList{};
    QTest::newRow("ssid 16 sends nothing") << true << setText(F::Ssid, "16") << 1 << QStringList{};
    QTest::newRow("ssid -1 sends nothing") << true << setText(F::Ssid, "-1") << 1 << QStringList{};

    // The digit is the item's place in the list counted from 0: "Non" is 0 and the last item is 3.
    QTest::newRow("digi path non")
        << true << setText(F::DigiPath, "Non") << 2 << QStringList{"@050"};
    QTest::newRow("digi path wide2-2")
        << true << setText(F::DigiPath, "WIDE1-1 WIDE2-2") << 2 << QStringList{"@053"};
    // Starts from fields without defaults, since this is a choice-only list and the fake refuses
    // text that is not one of its items.
    QTest::newRow("digi path none chosen") << false << none << 2 << QStringList{};

    // Unlike the digi path, this list counts from 1, so 60ms is 1 and 1000ms is 7. The match is
    // exact: another case or an added blank finds no item and nothing is sent.
    QTest::newRow("ptt 60ms") << true << setText(F::PttDelay, "60ms") << 3 << QStringList{"@021"};
    QTest::newRow("ptt 1000ms") << true << setText(F::PttDelay, "1000ms") << 3
                                << QStringList{"@027"};
    QTest::newRow("ptt other case") << true << setText(F::PttDelay, "300MS") << 3 << QStringList{};
    QTest::newRow("ptt with blank") << true << setText(F::PttDelay, "300 ms") << 3 << QStringList{};

    // The symbol code goes before the table character, the reverse of the order in which the row
    // sets them.
    QTest::newRow("symbol backslash table")
        << true << both(setText(F::SymbolTable, "\\"), setText(F::SymbolCode, "k")) << 4
        << QStringList{"@06k\\"};
    QTest::newRow("symbol table none chosen")
        << false << setText(F::SymbolCode, "k") << 4 << QStringList{};

    QTest::newRow("mic-e off") << true << setState(F::MicE, 0) << 5 << QStringList{"@040"};
    // A greyed box is neither on nor off, so there is no digit to send and the group stays silent.
    QTest::newRow("mic-e greyed") << true << setState(F::MicE, 2) << 5 << QStringList{};

    // The digit is the option's index plus 1, so index 2 sends 3.
    QTest::newRow("ui out") << true << selectOnly(2) << 6 << QStringList{"@033"};
    QTest::newRow("waypoint out") << true << selectOnly(1) << 6 << QStringList{"@032"};
    QTest::newRow("no output mode") << false << none << 6 << QStringList{};
    // Option 0 is already selected by the defaults and option 2 is added to it. Each option is
    // asked on its own, so two sends go out rather than the first match only.
    QTest::newRow("two output modes asked in order")
        << true << Edit([](FakeFields &f) { f.setOptionSelected(2, true); }) << 6
        << QStringList{"@031", "@033"};

    QTest::newRow("smart+manual") << true << setText(F::TransMode, "Smart+Manual") << 7
                                  << QStringList{"@075"};
    QTest::newRow("trans mode lower case")
        << true << setText(F::TransMode, "smart") << 7 << QStringList{};
    QTest::newRow("trans mode empty") << true << setText(F::TransMode, "") << 7 << QStringList{};

    QTest::newRow("delay") << true << setText(F::DelayTime, "9999") << 8 << QStringList{"@089999"};
    // An empty text still sends its code and the terminator; this differs from an unusable choice,
    // where the group sends nothing.
    QTest::newRow("status empty") << true << setText(F::StatusText, "") << 9
                                  << QStringList{"@09" + end};
    QTest::newRow("status blanks kept")
        << true << setText(F::StatusText, " a b ") << 9 << QStringList{"@09 a b " + end};
    QTest::newRow("comment empty")
        << true << setText(F::CommentText, "") << 10 << QStringList{"@10" + end};

    QTest::newRow("digi on") << true << setState(F::DigiEnable, 1) << 11 << QStringList{"@121"};
    QTest::newRow("digi greyed by model")
        << true << setState(F::DigiEnable, 2) << 11 << QStringList{};
    QTest::newRow("save power off")
        << true << setState(F::SavePower, 0) << 12 << QStringList{"@130"};
    QTest::newRow("save power greyed by model")
        << true << setState(F::SavePower, 2) << 12 << QStringList{};

    // The first digit is the correction box, followed by longitude and then latitude, one
    // character each. An offset is added to 80, the code of "P", so 0 gives "P". For -16 the sum
    // is 64, which is "@", the character that opens every command, and "!" is sent in its place.
    QTest::newRow("offsets -16 and 0, on")
        << true << both(setState(F::MapCorrection, 1), setText(F::LongitudeOffset, "-16")) << 13
        << QStringList{"@141!P"};
    QTest::newRow("offsets 0 and -16")
        << true << setText(F::LatitudeOffset, "-16") << 13 << QStringList{"@140P!"};
    // The ends of the range: 80 - 45 = 35 is "#", and 80 + 45 = 125 is "}".
    QTest::newRow("offsets -45 and 45")
        << true << both(setText(F::LongitudeOffset, "-45"), setText(F::LatitudeOffset, "45")) << 13
        << QStringList{"@140#}"};
    // The replacement of "@" has to look at the rounded number. -15.5 rounds to the even -16 and
    // would otherwise give 64.
    QTest::newRow("offset rounding to -16 never sends @")
        << true << setText(F::LongitudeOffset, "-15.5") << 13 << QStringList{"@140!P"};
    QTest::newRow("map correction greyed")
        << true << setState(F::MapCorrection, 2) << 13 << QStringList{};

    // The pauses of 10 and 600 ms appear although the group runs alone, which shows that they are
    // part of the group and not added by runWrite().
    QTest::newRow("virtual gps on") << true << setState(F::VirtualGps, 1) << 14
                                    << QStringList{"@151", pause(10), position + end, pause(600)};

    QTest::newRow("frequency") << true << setText(F::Frequency, "438.5000") << 15
                               << QStringList{"@16438.5000"};
    QTest::newRow("beep off") << true << setState(F::BeepEnable, 0) << 16 << QStringList{"@170"};
}

// Runs one group directly, without the checks and the closing pause of runWrite(). That is why
// values a full write would stop at can be tried here, and why the expected lists do not end in
// the group's usual pause.
void TestWriteGroups::group()
{
    QFETCH(bool, fromDefaults);
    QFETCH(Edit, edit);
    QFETCH(int, group);
    QFETCH(QStringList, sends);

    FakeFields fields;
    if (fromDefaults)
        fields.loadDefaults();
    edit(fields);
    RecordingSink sink;
    // The column counts groups from 1, the array from 0.
    writeGroups()[group - 1].run(fields, sink);
    QCOMPARE(sink.events, sends);
}

// Both offsets take the "!" replacement, and the group must leave the field texts as they were
// typed. "-16.0" shows this best, since writing the number back would turn it into "-16". The
// event list also proves that the group makes no pause of its own.
void TestWriteGroups::offsetBoxesReadAsBeforeWithoutPausing()
{
    FakeFields fields;
    fields.loadDefaults();
    fields.setCheckState(Field::MapCorrection, 1);
    fields.setText(Field::LongitudeOffset, "-16");
    // Another text of the same number goes out the same way and is not rewritten either.
    fields.setText(Field::LatitudeOffset, "-16.0");
    RecordingSink sink;
    writeGroups()[12].run(fields, sink);
    QCOMPARE(sink.events, QStringList{"@141!!"});
    QCOMPARE(fields.text(Field::LongitudeOffset), "-16");
    QCOMPARE(fields.text(Field::LatitudeOffset), "-16.0");
}

// The box is cleared in the first pause, after "@151" went out. The position is still expected,
// then "@150" at the end, so the group looks at the box again after its pauses instead of relying
// on the state it started with.
void TestWriteGroups::virtualGpsUncheckedDuringItsPauses()
{
    FakeFields fields;
    fields.loadDefaults();
    fields.setCheckState(Field::VirtualGps, 1);
    RecordingSink sink;
    sink.onPause = [&fields](int) { fields.setCheckState(Field::VirtualGps, 0); };
    writeGroups()[13].run(fields, sink);
    QCOMPARE(sink.events, (QStringList{"@151", pause(10), position + end, pause(600), "@150"}));
}

// groupsSent is one less than the number of the group the check guards: the delay time is group 8,
// so 7 groups go out before the write stops.
void TestWriteGroups::stopsAtAFailedCheck_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<WriteCheck>("check");
    QTest::addColumn<int>("groupsSent");
    QTest::addColumn<QString>("message");

    QTest::newRow("delay too short")
        << setText(Field::DelayTime, "15") << WriteCheck::DelayTime << 7
        << QString::fromUtf8("写入出错Delay Time取值必须是0000-9999\r\n"
                             "Write Error , Delay Time Value Must be 0000-9999 .");
    QTest::newRow("longitude 46")
        << setText(Field::LongitudeOffset, "46") << WriteCheck::Offsets << 12
        << QString::fromUtf8("写入出错，精度和纬度的纠偏范围为-45 ---45之间\r\n"
                             "Write Error , Longitude And Latitude Value Must be -45 ---45 "
                             "Between");
    QTest::newRow("latitude -46") << setText(Field::LatitudeOffset, "-46") << WriteCheck::Offsets
                                  << 12 << checkFailureMessage(WriteCheck::Offsets);
    QTest::newRow("ptt delay not an item")
        << setText(Field::PttDelay, "300") << WriteCheck::PttDelayItem << 2
        << checkFailureMessage(WriteCheck::PttDelayItem);
    QTest::newRow("output mode unselected")
        << Edit([](FakeFields &f) { f.setOptionSelected(0, false); })
        << WriteCheck::OutputModeChosen << 5 << checkFailureMessage(WriteCheck::OutputModeChosen);
    // The trailing blank alone makes this text differ from the item "Smart".
    QTest::newRow("trans mode not an item")
        << setText(Field::TransMode, "Smart ") << WriteCheck::TransModeItem << 6
        << checkFailureMessage(WriteCheck::TransModeItem);
    QTest::newRow("frequency 7 characters")
        << setText(Field::Frequency, "144.640") << WriteCheck::Frequency << 14
        << QString::fromUtf8("写入出错Tx/Rx取值必须是xxx.xxxx\r\n"
                             "Write Error , Tx/Rx Value Must be xxx.xxxx .");
}

// A failed check ends the write before its group sends anything, while the groups before it are
// complete, including the pause after the last one.
void TestWriteGroups::stopsAtAFailedCheck()
{
    QFETCH(Edit, edit);
    QFETCH(WriteCheck, check);
    QFETCH(int, groupsSent);
    QFETCH(QString, message);

    FakeFields fields;
    fields.loadDefaults();
    edit(fields);
    RecordingSink sink;
    const WriteOutcome outcome = runWrite(fields, sink);
    QCOMPARE(outcome.end, WriteOutcome::End::CheckFailed);
    QCOMPARE(outcome.check, check);
    QCOMPARE(outcome.groupsSent(), groupsSent);
    QCOMPARE(sink.events, defaultWriteThrough(groupsSent));
    QCOMPARE(checkFailureMessage(check), message);
}

// Ways for a write to end midway other than a failed check: a field that turns unsendable during a
// pause, a refused send, and a pause that reports a stop. The label names the group the write
// ended in or was about to start.
void TestWriteGroups::endsWhereASendOrAPauseFails_data()
{
    QTest::addColumn<bool>("virtualGps");
    QTest::addColumn<int>("editAtPause"); // the pause after which the edit happens; 0 for none
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("refusedPrefix");
    QTest::addColumn<int>("stopAtPause");
    QTest::addColumn<WriteOutcome::End>("end");
    QTest::addColumn<int>("groupsSent");
    QTest::addColumn<QString>("label");

    // The last character lies outside Latin-1, so a text containing it cannot be sent.
    const QString notLatin1 = QStringLiteral("BG7中");
    using End = WriteOutcome::End;
    QTest::newRow("comment spoiled in a pause")
        << false << 3 << setText(Field::CommentText, notLatin1) << QString() << 0 << End::Unsendable
        << 9 << "Comment Text";
    QTest::newRow("symbol spoiled in a pause")
        << false << 1 << setText(Field::SymbolCode, notLatin1) << QString() << 0 << End::Unsendable
        << 3 << "Symbol";
    QTest::newRow("position spoiled in a pause")
        << true << 1 << setText(Field::VirtualGpsPosition, notLatin1) << QString() << 0
        << End::Unsendable << 13 << "Virtual GPS";
    // An edit column may stay empty when editAtPause is 0, because the pause counter starts at 1
    // and the edit is then never called.
    QTest::newRow("status send refused")
        << false << 0 << Edit() << "@09" << 0 << End::SendFailed << 8 << "Status Text";
    QTest::newRow("callsign send refused")
        << false << 0 << Edit() << "@01" << 0 << End::SendFailed << 0 << "Callsign";
    // The third group was already sent when its pause reported the stop, so it counts as sent and
    // the label names the fourth.
    QTest::newRow("stopped in the third pause")
        << false << 0 << Edit() << QString() << 3 << End::Stopped << 3 << "Symbol";
}

void TestWriteGroups::endsWhereASendOrAPauseFails()
{
    QFETCH(bool, virtualGps);
    QFETCH(int, editAtPause);
    QFETCH(Edit, edit);
    QFETCH(QString, refusedPrefix);
    QFETCH(int, stopAtPause);
    QFETCH(WriteOutcome::End, end);
    QFETCH(int, groupsSent);
    QFETCH(QString, label);

    FakeFields fields;
    fields.loadDefaults();
    fields.setCheckState(Field::VirtualGps, virtualGps ? 1 : 0);
    RecordingSink sink;
    int pauses = 0;
    // Counts the sink's pauses from 1 and applies the edit once, in the chosen one. With the
    // virtual GPS on, the pauses inside its group count as well. The captured locals all live
    // until runWrite() has returned.
    sink.onPause = [&](int) {
        if (++pauses == editAtPause)
            edit(fields);
    };
    // Every text starts with the empty string, so without this test a row with no prefix would
    // refuse the very first send.
    if (!refusedPrefix.isEmpty())
        sink.refuseSend = [&](const QString &text) { return text.startsWith(refusedPrefix); };
    sink.stopAfterPauses = stopAtPause;

    const WriteOutcome outcome = runWrite(fields, sink);
    QCOMPARE(outcome.end, end);
    QCOMPARE(outcome.groupsSent(), groupsSent);
    QCOMPARE(outcome.label(), label);
    // Nothing of the group it ended in went out, except what a stop let through.
    if (!virtualGps)
        QCOMPARE(sink.events, groupsSent ? defaultWriteThrough(groupsSent) : QStringList());
}

// The second column is used by the offsets check only, as the latitude. For the output mode the
// first column holds the option's index as text, and an empty one selects none.
void TestWriteGroups::checks_data()
{
    QTest::addColumn<WriteCheck>("check");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("passes");

    const auto a = WriteCheck::DelayTime;
    // The check asks for exactly four ASCII digits, which is stricter than being a number of four
    // characters. "1e10", "0x1F", "+015" and "1.50" have the right length and still fail. "0000"
    // passes, so zero is not treated as missing.
    QTest::newRow("A four digits") << a << "0015"
                                   << "" << true;
    QTest::newRow("A 9999") << a << "9999"
                            << "" << true;
    QTest::newRow("A three digits") << a << "015"
                                    << "" << false;
    QTest::newRow("A five digits") << a << "00150"
                                   << "" << false;
    QTest::newRow("A letters") << a << "abcd"
                               << "" << false;
    QTest::newRow("A leading blank") << a << " 015"
                                     << "" << false;
    QTest::newRow("A exponent") << a << "1e10"
                                << "" << false;
    QTest::newRow("A hex") << a << "0x1F"
                           << "" << false;
    QTest::newRow("A 0000") << a << "0000"
                            << "" << true;
    QTest::newRow("A plus sign") << a << "+015"
                                 << "" << false;
    QTest::newRow("A minus sign") << a << "-001"
                                  << "" << false;
    QTest::newRow("A decimal point") << a << "1.50"
                                     << "" << false;
    // Fullwidth digits count as digits in Unicode, so a test based on QChar::isDigit() would let
    // them through.
    QTest::newRow("A fullwidth digits") << a << QString::fromUtf8("００１５") << "" << false;
    QTest::newRow("A decimal comma") << a << "1,50"
                                     << "" << false;

    // Both offsets must pass, so each failing row pairs one bad value with a valid or zero one.
    // The limit lies between 45.9, which passes, and 46, which does not.
    const auto b = WriteCheck::Offsets;
    QTest::newRow("B range ends") << b << "-45"
                                  << "45" << true;
    QTest::newRow("B -16 both") << b << "-16"
                                << "-16" << true;
    QTest::newRow("B just inside") << b << "45.9"
                                   << "-45.9" << true;
    QTest::newRow("B 46") << b << "46"
                          << "0" << false;
    QTest::newRow("B -46") << b << "0"
                           << "-46" << false;
    QTest::newRow("B not a number") << b << "x"
                                    << "0" << false;
    QTest::newRow("B empty") << b << "0"
                             << "" << false;

    // The text must have eight characters and be a number as a whole. A decimal point is not
    // required, so "14464000" passes, while "144.640 " and "144.6.00" have the right length but
    // are not numbers.
    const auto c = WriteCheck::Frequency;
    QTest::newRow("C xxx.xxxx") << c << "144.6400"
                                << "" << true;
    QTest::newRow("C eight digits") << c << "14464000"
                                    << "" << true;
    QTest::newRow("C seven characters") << c << "144.640"
                                        << "" << false;
    QTest::newRow("C nine characters") << c << "144.64000"
                                       << "" << false;
    QTest::newRow("C decimal comma") << c << "144,6400"
                                     << "" << false;
    QTest::newRow("C two points") << c << "144.6.00"
                                  << "" << false;
    QTest::newRow("C trailing blank") << c << "144.640 "
                                      << "" << false;

    // A list's text is one of its items, exactly.
    QTest::newRow("PTT delay item") << WriteCheck::PttDelayItem << "1000ms"
                                    << "" << true;
    QTest::newRow("PTT delay without unit") << WriteCheck::PttDelayItem << "300"
                                            << "" << false;
    QTest::newRow("PTT delay trailing blank") << WriteCheck::PttDelayItem << "300ms "
                                              << "" << false;
    QTest::newRow("trans mode item") << WriteCheck::TransModeItem << "Smart+Manual"
                                     << "" << true;
    QTest::newRow("trans mode lower case") << WriteCheck::TransModeItem << "smart"
                                           << "" << false;
    QTest::newRow("digi path item") << WriteCheck::DigiPathItem << "Non"
                                    << "" << true;
    QTest::newRow("digi path empty") << WriteCheck::DigiPathItem << ""
                                     << "" << false;
    QTest::newRow("symbol table backslash") << WriteCheck::SymbolTableItem << "\\"
                                            << "" << true;
    QTest::newRow("symbol table bar") << WriteCheck::SymbolTableItem << "|"
                                      << "" << false;
    QTest::newRow("output mode UI Out") << WriteCheck::OutputModeChosen << "2"
                                        << "" << true;
    QTest::newRow("output mode none") << WriteCheck::OutputModeChosen << ""
                                      << "" << false;
}

// Starts from valid defaults and changes only what the check under test reads.
void TestWriteGroups::checks()
{
    QFETCH(WriteCheck, check);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, passes);

    FakeFields fields;
    fields.loadDefaults();
    switch (check) {
    case WriteCheck::DelayTime:
        fields.setText(Field::DelayTime, first);
        break;
    case WriteCheck::Offsets:
        fields.setText(Field::LongitudeOffset, first);
        fields.setText(Field::LatitudeOffset, second);
        break;
    case WriteCheck::Frequency:
        fields.setText(Field::Frequency, first);
        break;
    case WriteCheck::PttDelayItem:
        fields.setText(Field::PttDelay, first);
        break;
    case WriteCheck::TransModeItem:
        fields.setText(Field::TransMode, first);
        break;
    // Past the fake's own refusal, as a profile may leave them.
    case WriteCheck::DigiPathItem:
        // The qualified name calls the base class version directly, skipping the virtual override
        // in FakeFields that refuses texts outside the list.
        fields.FieldValues::setText(Field::DigiPath, first);
        break;
    case WriteCheck::SymbolTableItem:
        fields.FieldValues::setText(Field::SymbolTable, first);
        break;
    case WriteCheck::OutputModeChosen:
        // "2" selects index 2 and clears the others. An empty text equals no index, so all three
        // end up cleared.
        for (int index = 0; index < 3; ++index)
            fields.setOptionSelected(index, QString::number(index) == first);
        break;
    case WriteCheck::None:
        break;
    }
    QCOMPARE(checkPasses(check, fields), passes);
}

// In German the decimal separator is a comma. With that as the default locale, the point must
// still be read as the separator and a comma must still be refused, both in frequencies and in
// offsets.
void TestWriteGroups::numbersIgnoreTheLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FakeFields fields;
    fields.loadDefaults();
    QVERIFY(checkPasses(WriteCheck::Frequency, fields));
    // The leading :: is needed because the test slot readNumber() hides the free function of the
    // same name inside this class.
    QCOMPARE(::readNumber("144.6400"), 144.64);
    fields.setText(Field::Frequency, "144,6400");
    QVERIFY(!checkPasses(WriteCheck::Frequency, fields));
    fields.setText(Field::LongitudeOffset, "-15,5");
    QVERIFY(!checkPasses(WriteCheck::Offsets, fields));
}

// The value column matters only where isNumber is true; the other rows carry 0.0 as a filler. The
// accepted form is an optional sign, then digits with at most one point and at least one digit, so
// ".5" and "5." pass but "." does not.
void TestWriteGroups::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");

    QTest::newRow("digits") << "0015" << true << 15.0;
    QTest::newRow("minus") << "-45" << true << -45.0;
    QTest::newRow("plus") << "+7" << true << 7.0;
    QTest::newRow("point") << "144.6400" << true << 144.64;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("leading blank") << " 1" << false << 0.0;
    QTest::newRow("trailing blank") << "1 " << false << 0.0;
    QTest::newRow("exponent") << "1e3" << false << 0.0;
    QTest::newRow("comma") << "1,5" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("two signs") << "--1" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("fullwidth digit") << QString::fromUtf8("１") << false << 0.0;
}

void TestWriteGroups::readNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);

    const auto number = ::readNumber(text);
    QCOMPARE(number.has_value(), isNumber);
    // An empty optional must not be dereferenced, so the value is compared only where a number was
    // expected.
    if (isNumber)
        QCOMPARE(*number, value);
}

// An empty message means the write may start. The other rows give the exact text to be shown,
// Chinese line first and English line second.
void TestWriteGroups::preflight_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("message");

    using F = Field;
    const auto unsendable = [](const char *label) {
        return QString::fromUtf8("写入出错，%1含有无法发送的字符\r\n"
                                 "Write Error , %1 has characters that cannot be sent .")
            .arg(QString::fromUtf8(label));
    };
    // "%1" stands in both lines of the text, and a single arg() call replaces every occurrence of
    // it.
    const auto ssidOutOfRange = [](const char *ssid) {
        return QString::fromUtf8("写入出错，SSID %1 超出范围0-15\r\n"
                                 "Write Error , SSID %1 is out of range 0-15 .")
            .arg(QString::fromUtf8(ssid));
    };

    QTest::newRow("defaults") << Edit([](FakeFields &) {}) << QString();
    // "Ö" is U+00D6 and fits in Latin-1. The euro sign in the next row is U+20AC and does not.
    QTest::newRow("latin-1 callsign is fine")
        << setText(F::Callsign, QString::fromUtf8("NÖCALL")) << QString();
    QTest::newRow("callsign with euro sign")
        << setText(F::Callsign, QString::fromUtf8("N€CALL")) << unsendable("Callsign");
    QTest::newRow("symbol arrow") << setText(F::SymbolCode, QString::fromUtf8("→"))
                                  << unsendable("Symbol");
    QTest::newRow("status in Chinese")
        << setText(F::StatusText, QString::fromUtf8("你好")) << unsendable("Status Text");
    QTest::newRow("comment with emoji")
        << setText(F::CommentText, QString::fromUtf8("hi 😀")) << unsendable("Comment Text");
    // The position is examined only while the virtual GPS is on. The row "position not sent" has a
    // similar bad character with the box off and passes.
    QTest::newRow("position sent")
        << both(setState(F::VirtualGps, 1),
                setText(F::VirtualGpsPosition, QString::fromUtf8("!3035.00N/11417.00E…")))
        << unsendable("Virtual GPS");
    QTest::newRow("position not sent")
        << setText(F::VirtualGpsPosition, QString::fromUtf8("…")) << QString();
    QTest::newRow("ssid not a number")
        << setText(F::Ssid, "nine")
        << QString::fromUtf8("写入出错，SSID必须是数字\r\nWrite Error , SSID Must be a number .");
    QTest::newRow("ssid 16") << setText(F::Ssid, "16") << ssidOutOfRange("16");
    QTest::newRow("ssid -1") << setText(F::Ssid, "-1") << ssidOutOfRange("-1");
    // The range is tested after rounding, so 15.5 becomes 16 and fails while -0.4 becomes 0 and
    // passes. The message quotes the text as typed, not the rounded number.
    QTest::newRow("ssid 15.5 halves to 16") << setText(F::Ssid, "15.5") << ssidOutOfRange("15.5");
    // Added to the code of "0", 208 gives 256, which no longer fits in one byte.
    QTest::newRow("ssid 208") << setText(F::Ssid, "208") << ssidOutOfRange("208");
    // The number exceeds what a 64-bit integer holds, yet it has to be reported as out of range
    // rather than as not a number. Its 20 characters are shortened in the message to the first
    // five, an ellipsis and the last five.
    QTest::newRow("ssid too large to convert")
        << setText(F::Ssid, "98765432109876543210") << ssidOutOfRange("98765…43210");
    QTest::newRow("ssid 15") << setText(F::Ssid, "15") << QString();
    QTest::newRow("ssid 0") << setText(F::Ssid, "0") << QString();
    QTest::newRow("ssid -0.4 rounds to 0") << setText(F::Ssid, "-0.4") << QString();
    QTest::newRow("delay") << setText(F::DelayTime, "15")
                           << checkFailureMessage(WriteCheck::DelayTime);
    QTest::newRow("offset") << setText(F::LatitudeOffset, "-46")
                            << checkFailureMessage(WriteCheck::Offsets);
    QTest::newRow("offset not a number")
        << setText(F::LongitudeOffset, "east") << checkFailureMessage(WriteCheck::Offsets);
    QTest::newRow("frequency") << setText(F::Frequency, "144.640")
                               << checkFailureMessage(WriteCheck::Frequency);
    const QString pttNotAnItem = QString::fromUtf8(
        "写入出错，PTT Delay必须是列表中的一项\r\n"
        "Write Error , PTT Delay Must be one of 60ms, 120ms, 180ms, 300ms, 480ms, 600ms, 1000ms .");
    QTest::newRow("ptt delay typed without its unit")
        << setText(F::PttDelay, "300") << pttNotAnItem;
    QTest::newRow("ptt delay in another case") << setText(F::PttDelay, "300MS") << pttNotAnItem;
    QTest::newRow("trans mode typed in lower case")
        << setText(F::TransMode, "smart")
        << QString::fromUtf8("写入出错，trans Mode必须是列表中的一项\r\n"
                             "Write Error , trans Mode Must be one of Manual, Auto, Manual+Auto, "
                             "Smart, Smart+Manual .");
    QTest::newRow("trans mode empty")
        << setText(F::TransMode, "") << checkFailureMessage(WriteCheck::TransModeItem);
    // A profile may leave a choice-only list without a choice.
    QTest::newRow("digi path none chosen")
        << Edit([](FakeFields &f) { f.FieldValues::setText(F::DigiPath, {}); })
        << QString::fromUtf8("写入出错，Digi Path必须是列表中的一项\r\n"
                             "Write Error , Digi Path Must be one of Non, WIDE1-1, "
                             "WIDE1-1 WIDE2-1, WIDE1-1 WIDE2-2 .");
    // The defaults select option 0 only, so clearing it leaves no output mode at all.
    QTest::newRow("no output mode")
        << Edit([](FakeFields &f) { f.setOptionSelected(0, false); })
        << QString::fromUtf8(
               "写入出错，Output必须选择一项\r\n"
               "Write Error , Output Must be one of KISS Out, Waypoint Out, UI Out .");
    QTest::newRow("symbol table none chosen")
        << Edit([](FakeFields &f) { f.FieldValues::setText(F::SymbolTable, {}); })
        << QString::fromUtf8("写入出错，Symbol Table必须是列表中的一项\r\n"
                             "Write Error , Symbol Table Must be one of /, \\ .");
    // Both fields are bad, but the callsign is in group 1 and the frequency in group 15, so only
    // the callsign is reported. The order in which the row sets them has no influence.
    QTest::newRow("first field in sending order wins")
        << both(setText(F::Frequency, "x"), setText(F::Callsign, QString::fromUtf8("中")))
        << unsendable("Callsign");
}

// Only the fields are passed, with no sink, so the message is found before anything is sent or any
// pause is made.
void TestWriteGroups::preflight()
{
    QFETCH(Edit, edit);
    QFETCH(QString, message);

    FakeFields fields;
    fields.loadDefaults();
    edit(fields);
    QCOMPARE(preflightFailureMessage(fields), message);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWriteGroups)
#include "tst_writegroups.moc"
