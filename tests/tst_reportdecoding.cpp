// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/reportdecoding.h"
#include "fakefields.h"

#include <QTest>

namespace {

// One property of the fields after decoding: a text, a check state, an enabled state or
// whether an output-mode button is selected.
struct Expect
{
    // Selects which getter of FakeFields decodes() calls and how it converts the value.
    enum Kind
    {
        Text,
        State,
        Enabled,
        Option
    } kind;
    Field field;
    // Read for Option alone, as the button's position from 0; the other kinds pass 0.
    int index;
    // Holds a QString for Text, an int for State and a bool for Enabled and Option. The helpers
    // below keep kind and type matched, so rows should be built through them.
    QVariant value;
};
using Expects = QList<Expect>;

Expect text(Field field, const QString &value)
{
    return {Expect::Text, field, 0, value};
}
Expect state(Field field, int value)
{
    return {Expect::State, field, 0, value};
}
Expect enabled(Field field, bool value)
{
    return {Expect::Enabled, field, 0, value};
}
Expect option(int index, bool value)
{
    // Field::Version merely fills the slot: decodes() looks at the index and not at the field for
    // this kind.
    return {Expect::Option, Field::Version, index, value};
}

// As the receive path does: one decoding per byte, CR dropped, LF ending the line.
void receive(FakeFields &fields, const QString &bytes)
{
    // Starts empty on each call, so a line left without LF is dropped when the call returns and
    // cannot run on into the next call.
    QString line;
    for (const QChar c : bytes) {
        if (c == u'\n')
            line.clear();
        else if (c != u'\r')
            line.append(c);
        // Runs for CR and LF too: after a CR the same line is decoded a second time, after an LF
        // an empty one. decodeReport() therefore has to cope with each prefix of a line, with
        // repeats and with no text at all.
        decodeReport(line, fields);
    }
}

// Each line gets its own receive() call, but the fields carry over, so later lines act on what
// earlier ones left.
void receiveLines(FakeFields &fields, const QStringList &lines)
{
    for (const QString &line : lines)
        receive(fields, line + QStringLiteral("\r\n"));
}

// Exactly 27 characters, the length at which code 15 cuts the position. The row that appends TAIL
// relies on this.
const QString position = QStringLiteral("!3035.00N/11417.00ErPHG1010");

} // namespace

// Lets addColumn() and QFETCH carry Expects as a column type. The macro has to stand at global
// scope, hence after the namespace closes.
Q_DECLARE_METATYPE(Expects)

class TestReportDecoding : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void changesNothing_data();
    void changesNothing();
    void secondReadShowsSwitchesAsTheyAre_data();
    void secondReadShowsSwitchesAsTheyAre();
    void standInFixesAnOffsetAlreadyShowingMinus47();
    void growingLineSettlesOnTheCompleteLine();
    void fullReportFillsEveryField();
};

void TestReportDecoding::decodes_data()
{
    // Each row starts from loadDefaults(), and rows that expect no change name the default, such
    // as 300ms for the PTT delay or 9 for the ssid. Changing a default means changing those rows.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Expects>("expects");

    using F = Field;

    // The callsign is characters 4 to 9 and the ssid is character 10, so N0CALL fills its six
    // places and 7 is left for the ssid.
    QTest::newRow("01 callsign and ssid")
        << QStringList{"01 N0CALL7"} << Expects{text(F::Callsign, "N0CALL"), text(F::Ssid, "7")};
    // The ssid is the character's distance from '0': a colon is 58, and 58 - 48 gives 10. In the
    // same way the question mark, 63, gives 15.
    QTest::newRow("01 colon is ssid 10")
        << QStringList{"01 NOCALL:"} << Expects{text(F::Ssid, "10")};
    QTest::newRow("01 ssid 0 and 15 outside the list")
        << QStringList{"01 NOCALL0"} << Expects{text(F::Ssid, "0")};
    QTest::newRow("01 question mark is 15")
        << QStringList{"01 NOCALL?"} << Expects{text(F::Ssid, "15")};
    QTest::newRow("01 five characters")
        << QStringList{"01 AB"} << Expects{text(F::Callsign, "AB"), text(F::Ssid, "9")};
    // With nine characters there is no tenth to read, so the default ssid 9 stays.
    QTest::newRow("01 nine characters leaves ssid")
        << QStringList{"01 BG7ABC"} << Expects{text(F::Callsign, "BG7ABC"), text(F::Ssid, "9")};
    // Character 3 is skipped without being looked at, so the hyphen does as well as a blank.
    QTest::newRow("01 hyphen as separator")
        << QStringList{"01-BG7ABC5"} << Expects{text(F::Callsign, "BG7ABC"), text(F::Ssid, "5")};
    QTest::newRow("01 trailing characters ignored")
        << QStringList{"01 BG7ABC5xyz"} << Expects{text(F::Callsign, "BG7ABC"), text(F::Ssid, "5")};

    QTest::newRow("02 first") << QStringList{"02 1"} << Expects{text(F::PttDelay, "60ms")};
    QTest::newRow("02 last") << QStringList{"02 7"} << Expects{text(F::PttDelay, "1000ms")};
    // Choices run from 1 to 7. A digit outside them leaves the selection as it was and does not
    // empty it.
    QTest::newRow("02 8 unchanged") << QStringList{"02 8"} << Expects{text(F::PttDelay, "300ms")};
    QTest::newRow("02 0 unchanged") << QStringList{"02 0"} << Expects{text(F::PttDelay, "300ms")};

    // The buttons are numbered from 0 and the report from 1, so 2 selects index 1. All three are
    // checked to show that the other two are off.
    QTest::newRow("03 waypoint") << QStringList{"03 2"}
                                 << Expects{option(0, false), option(1, true), option(2, false)};
    QTest::newRow("03 ui") << QStringList{"03 3"}
                           << Expects{option(0, false), option(1, false), option(2, true)};
    QTest::newRow("03 back to kiss")
        << QStringList{"03 3", "03 1"}
        << Expects{option(0, true), option(1, false), option(2, false)};
    QTest::newRow("03 4 unchanged") << QStringList{"03 2", "03 4"}
                                    << Expects{option(0, false), option(1, true), option(2, false)};

    QTest::newRow("04 off") << QStringList{"04 0"} << Expects{state(F::MicE, 0)};
    QTest::newRow("04 2 unchanged") << QStringList{"04 0", "04 2"} << Expects{state(F::MicE, 0)};

    QTest::newRow("05 non") << QStringList{"05 0"} << Expects{text(F::DigiPath, "Non")};
    QTest::newRow("05 wide2-2") << QStringList{"05 3"}
                                << Expects{text(F::DigiPath, "WIDE1-1 WIDE2-2")};
    QTest::newRow("05 4 unchanged")
        << QStringList{"05 4"} << Expects{text(F::DigiPath, "WIDE1-1 WIDE2-1")};

    // The code character comes before the table character in the line, the reverse of how the
    // expectations list them.
    QTest::newRow("06 backslash table")
        << QStringList{"06 >\\"} << Expects{text(F::SymbolTable, "\\"), text(F::SymbolCode, ">")};
    QTest::newRow("06 slash table") << QStringList{"06 >\\", "06 k/"}
                                    << Expects{text(F::SymbolTable, "/"), text(F::SymbolCode, "k")};
    QTest::newRow("06 other table character changes neither")
        << QStringList{"06 kA"} << Expects{text(F::SymbolTable, "/"), text(F::SymbolCode, ">")};
    // Every longer 06 line passes through this prefix. Were the code set here, a line with a bad
    // table character would leave a new code beside the old table.
    QTest::newRow("06 without table character changes neither")
        << QStringList{"06 k"} << Expects{text(F::SymbolTable, "/"), text(F::SymbolCode, ">")};

    QTest::newRow("07 smart disables delay")
        << QStringList{"07 4"}
        << Expects{text(F::TransMode, "Smart"), enabled(F::DelayTime, false)};
    QTest::newRow("07 smart+manual disables delay")
        << QStringList{"07 5"}
        << Expects{text(F::TransMode, "Smart+Manual"), enabled(F::DelayTime, false)};
    // The delay box has to be enabled again explicitly, since the mode before had disabled it.
    QTest::newRow("07 manual enables delay again")
        << QStringList{"07 4", "07 1"}
        << Expects{text(F::TransMode, "Manual"), enabled(F::DelayTime, true)};
    // A mode outside the list must leave the text and the enabled state alone together, or the two
    // would disagree.
    QTest::newRow("07 6 unchanged")
        << QStringList{"07 4", "07 6"}
        << Expects{text(F::TransMode, "Smart"), enabled(F::DelayTime, false)};

    QTest::newRow("08 delay") << QStringList{"08 0120"} << Expects{text(F::DelayTime, "0120")};
    // Limits on typing do not apply to what is received: all six characters are kept.
    QTest::newRow("08 kept whole beyond typed length")
        << QStringList{"08 012345"} << Expects{text(F::DelayTime, "012345")};
    QTest::newRow("09 three characters empties status")
        << QStringList{"09 "} << Expects{text(F::StatusText, "")};
    // The two code digits are enough to empty the box, so a 09 line clears it first and the text
    // then grows in byte by byte.
    QTest::newRow("09 two characters empties status")
        << QStringList{"09"} << Expects{text(F::StatusText, "")};
    QTest::newRow("09 blanks kept")
        << QStringList{"09  Hi There "} << Expects{text(F::StatusText, " Hi There ")};
    QTest::newRow("10 comment longer than typed limit")
        << QStringList{"10 A comment much longer than 14"}
        << Expects{text(F::CommentText, "A comment much longer than 14")};

    QTest::newRow("12 and 13 while enabled")
        << QStringList{"12 1", "13 0"} << Expects{state(F::DigiEnable, 1), state(F::SavePower, 0)};
    QTest::newRow("12 other character unchanged")
        << QStringList{"12 1", "12 2"} << Expects{state(F::DigiEnable, 1)};

    QTest::newRow("00 version only")
        << QStringList{"00 NORVO V2.1"}
        << Expects{text(F::Version, "NORVO V2.1"), enabled(F::DigiEnable, true),
                   enabled(F::SavePower, true), state(F::DigiEnable, 0)};
    // The lock depends on the first and fifth characters of the version, here A and T. It shows as
    // state 2 with the box disabled, and the 12 line that follows must not undo it. 13 is not
    // affected.
    QTest::newRow("00 AxxxT locks digi against 12")
        << QStringList{"00 A123T V1", "12 1", "13 0"}
        << Expects{text(F::Version, "A123T V1"), state(F::DigiEnable, 2),
                   enabled(F::DigiEnable, false), enabled(F::SavePower, true),
                   state(F::SavePower, 0)};
    // The same test with 4 as the fifth character locks the other switch, so 13 is ignored and 12
    // still works.
    QTest::newRow("00 Axxx4 locks save power against 13")
        << QStringList{"00 A1234 V1", "13 0", "12 1"}
        << Expects{state(F::SavePower, 2), enabled(F::SavePower, false),
                   enabled(F::DigiEnable, true), state(F::DigiEnable, 1)};
    QTest::newRow("00 lock also greys a switch set earlier")
        << QStringList{"12 1", "00 A123T"}
        << Expects{state(F::DigiEnable, 2), enabled(F::DigiEnable, false)};
    // A new version line sets the locks afresh: A1234 frees DigiEnable, so 12 1 takes effect, and
    // locks SavePower, so 13 0 does not.
    QTest::newRow("00 other model unlocks the switch")
        << QStringList{"00 A123T", "00 A1234", "12 1", "13 0"}
        << Expects{state(F::DigiEnable, 1), enabled(F::DigiEnable, true), state(F::SavePower, 2),
                   enabled(F::SavePower, false)};
    QTest::newRow("00 lower-case a locks nothing")
        << QStringList{"00 a123T", "12 1"}
        << Expects{state(F::DigiEnable, 1), enabled(F::DigiEnable, true)};
    // The version text is shown, but with three characters there is no fifth to compare, so 12 1
    // goes through.
    QTest::newRow("00 short version locks nothing")
        << QStringList{"00 A12", "12 1"}
        << Expects{text(F::Version, "A12"), state(F::DigiEnable, 1)};

    // An offset is the character code minus 80: P is 80 and gives 0. The exclamation mark, 33,
    // would give -47, and -16 is shown in its place.
    QTest::newRow("14 exclamation mark is -16")
        << QStringList{"14 1!P"}
        << Expects{state(F::MapCorrection, 1), text(F::LongitudeOffset, "-16"),
                   text(F::LatitudeOffset, "0")};
    // The at sign reaches -16 by plain arithmetic, 64 - 80, and the closing brace gives 125 - 80 =
    // 45.
    QTest::newRow("14 at sign is -16 too")
        << QStringList{"14 0@}"}
        << Expects{state(F::MapCorrection, 0), text(F::LongitudeOffset, "-16"),
                   text(F::LatitudeOffset, "45")};
    QTest::newRow("14 range ends")
        << QStringList{"14 1#}"}
        << Expects{text(F::LongitudeOffset, "-45"), text(F::LatitudeOffset, "45")};
    // The double quote is 34 and the tilde 126, giving -46 and 46. Values one step outside the
    // range are shown as they come, not clamped to 45.
    QTest::newRow("14 beyond the list")
        << QStringList{"14 1\"~"}
        << Expects{text(F::LongitudeOffset, "-46"), text(F::LatitudeOffset, "46")};
    // The second line has a switch and a longitude but no sixth character, so the latitude keeps
    // the 45 from the first.
    QTest::newRow("14 five characters leaves latitude")
        << QStringList{"14 1#}", "14 0P"}
        << Expects{state(F::MapCorrection, 0), text(F::LongitudeOffset, "0"),
                   text(F::LatitudeOffset, "45")};
    // A switch character other than 0 or 1 does not stop the rest of the line from being decoded.
    QTest::newRow("14 bad switch, offsets still set")
        << QStringList{"14 2#}"}
        << Expects{state(F::MapCorrection, 0), text(F::LongitudeOffset, "-45"),
                   text(F::LatitudeOffset, "45")};

    QTest::newRow("15 on") << QStringList{"15 1" + position}
                           << Expects{state(F::VirtualGps, 1),
                                      text(F::VirtualGpsPosition, position)};
    QTest::newRow("15 off disables position")
        << QStringList{"15 1" + position, "15 0" + position}
        << Expects{state(F::VirtualGps, 0), text(F::VirtualGpsPosition, position),
                   enabled(F::VirtualGpsPosition, false)};
    // Code 15 checks the box for 1 alone. Nothing follows the x, so the position is emptied as
    // well.
    QTest::newRow("15 any other character is off")
        << QStringList{"15 1" + position, "15 x"}
        << Expects{state(F::VirtualGps, 0), text(F::VirtualGpsPosition, "")};
    QTest::newRow("15 position cut at 27 characters")
        << QStringList{"15 1" + position + "TAIL"}
        << Expects{text(F::VirtualGpsPosition, position)};

    // The frequency is characters 4 to 11. The 1234 behind them is cut off.
    QTest::newRow("16 eight characters")
        << QStringList{"16 144.64001234"} << Expects{text(F::Frequency, "144.6400")};
    QTest::newRow("16 short") << QStringList{"16 14"} << Expects{text(F::Frequency, "14")};

    QTest::newRow("17 off") << QStringList{"17 0"} << Expects{state(F::BeepEnable, 0)};
    // The opposite of code 15: here 0 alone means off, and anything else, even a missing
    // character, means on.
    QTest::newRow("17 any other character is on")
        << QStringList{"17 0", "17 x"} << Expects{state(F::BeepEnable, 1)};
    QTest::newRow("17 no character is on")
        << QStringList{"17 0", "17"} << Expects{state(F::BeepEnable, 1)};
}

void TestReportDecoding::decodes()
{
    QFETCH(QStringList, lines);
    QFETCH(Expects, expects);

    FakeFields fields;
    fields.loadDefaults();
    receiveLines(fields, lines);

    // A failing QCOMPARE returns from the function, so the expectations after it in the same row
    // are not checked.
    for (const Expect &e : expects) {
        // There is no default branch: a Kind added without a case here would pass unchecked.
        switch (e.kind) {
        case Expect::Text:
            QCOMPARE(fields.text(e.field), e.value.toString());
            break;
        case Expect::State:
            QCOMPARE(fields.checkState(e.field), e.value.toInt());
            break;
        case Expect::Enabled:
            QCOMPARE(fields.isEnabled(e.field), e.value.toBool());
            break;
        case Expect::Option:
            QCOMPARE(fields.isOptionSelected(e.index), e.value.toBool());
            break;
        }
    }
}

void TestReportDecoding::changesNothing_data()
{
    // Unlike in decodes_data(), rows carry their own line endings, so that a lone LF can be tested
    // too.
    QTest::addColumn<QString>("bytes");

    QTest::newRow("code 11") << "11 1\r\n";
    QTest::newRow("code 18") << "18 1\r\n";
    QTest::newRow("code 99") << "99 1\r\n";
    QTest::newRow("letters") << "AB 1\r\n";
    QTest::newRow("empty line") << "\r\n";
    QTest::newRow("lone LF") << "\n";
    QTest::newRow("one digit") << "1\r\n";
    // The code must be the first two characters. Leading blanks are not skipped, so this does not
    // act as 12.
    QTest::newRow("digit after blank") << " 12 1\r\n";
    QTest::newRow("SE reply") << "SETUP OK\r\n";
    QTest::newRow("OK reply") << "OK\r\n";
}

void TestReportDecoding::changesNothing()
{
    QFETCH(QString, bytes);

    FakeFields fields;
    fields.loadDefaults();
    // Taken after loadDefaults(), so that loading them does not count as a change.
    const Snapshot before = snapshot(fields, true);
    receive(fields, bytes);
    QCOMPARE(snapshot(fields, true), before);
}

// Two reads into the same window. The virtual-GPS rule disables SavePower while the box is
// checked, so a switch can be disabled without being locked.
void TestReportDecoding::secondReadShowsSwitchesAsTheyAre_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<int>("savePower");
    QTest::addColumn<bool>("savePowerEnabled");
    QTest::addColumn<int>("digiEnable");

    const QString gpsOn = "15 1" + position;
    const QString gpsOff = "15 0" + position;
    // SavePower is disabled by the GPS rule here, yet 13 0 must still clear it. The decoder may
    // not take a disabled box for a locked one.
    QTest::newRow("virtual GPS on, save power turned off")
        << QStringList{"12 0", "13 1", gpsOn} << QStringList{"12 1", "13 0", gpsOn} << 0 << false
        << 1;
    QTest::newRow("virtual GPS on, save power turned on")
        << QStringList{"13 0", gpsOn} << QStringList{"13 1", gpsOn} << 1 << false << 0;
    // The 13 0 arrives while the box is still disabled. The 15 0 after it then enables the box,
    // with the new state kept.
    QTest::newRow("virtual GPS switched off between reads")
        << QStringList{"13 1", gpsOn} << QStringList{"13 0", gpsOff} << 0 << true << 0;
    QTest::newRow("model lock holds on a second read")
        << QStringList{"00 A1234", "13 1", gpsOn} << QStringList{"00 A1234", "13 0", gpsOn} << 2
        << false << 0;
    QTest::newRow("model lock holds without virtual GPS")
        << QStringList{"00 A1234", "13 1", gpsOff} << QStringList{"00 A1234", "13 0", gpsOff} << 2
        << false << 0;
    // Unchecking virtual GPS would normally enable SavePower, but a model lock has to outlast
    // that.
    QTest::newRow("model lock holds when virtual GPS goes off")
        << QStringList{"00 A1234", gpsOn} << QStringList{gpsOff} << 2 << false << 0;
    // Both reasons for a disabled box at once: DigiEnable is locked at 2, while SavePower is
    // disabled by the rule alone and follows 13 down to 0.
    QTest::newRow("digi lock holds on a second read")
        << QStringList{"00 A123T", "12 0", "13 1", gpsOn}
        << QStringList{"00 A123T", "12 1", "13 0", gpsOn} << 0 << false << 2;
}

void TestReportDecoding::secondReadShowsSwitchesAsTheyAre()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(int, savePower);
    QFETCH(bool, savePowerEnabled);
    QFETCH(int, digiEnable);

    FakeFields fields;
    // Has to come before the first read, so that the rule sees the box being checked.
    // loadDefaults() is not called, and rows without a 12 line expect the 0 that DigiEnable starts
    // with.
    fields.followVirtualGpsRule();
    receiveLines(fields, first);
    // The same fields go in without a reset, so this read meets the states and disabled boxes the
    // first one left.
    receiveLines(fields, second);
    QCOMPARE(fields.checkState(Field::SavePower), savePower);
    QCOMPARE(fields.isEnabled(Field::SavePower), savePowerEnabled);
    QCOMPARE(fields.checkState(Field::DigiEnable), digiEnable);
}

void TestReportDecoding::standInFixesAnOffsetAlreadyShowingMinus47()
{
    // A line too short to carry the latitude still puts right a box that reads -47.
    FakeFields fields;
    // Put in by hand, since a received exclamation mark shows as -16 and does not leave -47 in the
    // box.
    fields.setText(Field::LatitudeOffset, "-47");
    receive(fields, "14 1P\r\n");
    QCOMPARE(fields.text(Field::LongitudeOffset), "0");
    QCOMPARE(fields.text(Field::LatitudeOffset), "-16");

    // The replacement goes by the text -47. With other text in the box, the same short line leaves
    // the latitude alone.
    fields.setText(Field::LatitudeOffset, "far");
    receive(fields, "14 1P\r\n");
    QCOMPARE(fields.text(Field::LatitudeOffset), "far");
}

void TestReportDecoding::growingLineSettlesOnTheCompleteLine()
{
    FakeFields fields;
    // Set before the callback is attached, so this change is not counted in ruleRuns.
    fields.setCheckState(Field::VirtualGps, 1);
    int ruleRuns = 0;
    fields.onVirtualGpsChanged = [&ruleRuns] { ++ruleRuns; };

    // The two-character prefix unchecks the box before character 4 checks it again.
    receive(fields, "15");
    QCOMPARE(fields.checkState(Field::VirtualGps), 0);
    // Starts a new line, so the prefix 15 is decoded again. The box is already off then, and
    // nothing changes until the 1 arrives.
    receive(fields, "15 1" + position.left(10));
    QCOMPARE(fields.checkState(Field::VirtualGps), 1);
    QCOMPARE(fields.text(Field::VirtualGpsPosition), position.left(10));
    // One run for on to off in the first call and one for off to on in the second. Decoding the
    // same state again for each position character adds none.
    QCOMPARE(ruleRuns, 2);

    fields.setCheckState(Field::BeepEnable, 0);
    // With no character 4 the beep counts as on, so even a line that ends as 17 0 turns it on for
    // a moment.
    receive(fields, "17");
    QCOMPARE(fields.checkState(Field::BeepEnable), 1);
    // No LF is sent: the value is final as soon as the 0 has arrived, and the CR just repeats the
    // decoding.
    receive(fields, "17 0\r");
    QCOMPARE(fields.checkState(Field::BeepEnable), 0);
}

void TestReportDecoding::fullReportFillsEveryField()
{
    // A whole report in one stream, as the tracker answers "@DISP".
    const QStringList report{"00 NORVO A1-V3", "01 BG7XYZ:", "02 6", "03 2",    "04 0",
                             "05 1",           "06 k\\",     "07 3", "08 0300", "09 Mobile",
                             "10 Hello",       "12 1",       "13 0", "14 1!}",  "15 1" + position,
                             "16 438.5000",    "17 0"};
    FakeFields fields;
    // All lines go through one call, so here the LF alone keeps them apart. No defaults are loaded
    // first, so the values below have to come from the report.
    receive(fields, report.join("\r\n") + "\r\n");

    // The version starts with N, so neither switch is locked and the 12 and 13 lines further down
    // can take effect.
    QCOMPARE(fields.text(Field::Version), "NORVO A1-V3");
    QCOMPARE(fields.text(Field::Callsign), "BG7XYZ");
    QCOMPARE(fields.text(Field::Ssid), "10");
    QCOMPARE(fields.text(Field::PttDelay), "600ms");
    QVERIFY(fields.isOptionSelected(1));
    QCOMPARE(fields.checkState(Field::MicE), 0);
    QCOMPARE(fields.text(Field::DigiPath), "WIDE1-1");
    QCOMPARE(fields.text(Field::SymbolCode), "k");
    QCOMPARE(fields.text(Field::SymbolTable), "\\");
    QCOMPARE(fields.text(Field::TransMode), "Manual+Auto");
    QCOMPARE(fields.text(Field::DelayTime), "0300");
    QCOMPARE(fields.text(Field::StatusText), "Mobile");
    QCOMPARE(fields.text(Field::CommentText), "Hello");
    QCOMPARE(fields.checkState(Field::DigiEnable), 1);
    // Stays free to change although virtual GPS gets checked, and no GPS rule is attached to these
    // fields in any case.
    QCOMPARE(fields.checkState(Field::SavePower), 0);
    QCOMPARE(fields.checkState(Field::MapCorrection), 1);
    QCOMPARE(fields.text(Field::LongitudeOffset), "-16");
    QCOMPARE(fields.text(Field::LatitudeOffset), "45");
    QCOMPARE(fields.checkState(Field::VirtualGps), 1);
    QCOMPARE(fields.text(Field::VirtualGpsPosition), position);
    QCOMPARE(fields.text(Field::Frequency), "438.5000");
    QCOMPARE(fields.checkState(Field::BeepEnable), 0);
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestReportDecoding)
#include "tst_reportdecoding.moc"
