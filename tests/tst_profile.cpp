// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/profile.h"
#include "fakefields.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A change to the factory settings, as the window or a read would make it.
using Edit = std::function<void(FakeFields &)>;

// Builds an Edit that sets the given texts in list order. The list is captured by value because
// the Edit is stored in the data table and runs long after the caller's temporary list is gone.
Edit texts(const QList<std::pair<Field, QString>> &changes)
{
    return [changes](FakeFields &f) {
        for (const auto &[field, text] : changes)
            f.setText(field, text);
    };
}

// Builds an Edit for one switch. The value is 0 or 1, or 2 for a switch locked by the model, which
// the file spells as "locked".
Edit state(Field field, int value)
{
    return [field, value](FakeFields &f) { f.setCheckState(field, value); };
}

// Passed to each save; it ends up in the Program line, so it has to agree with that line in
// defaultsFile.
const QString program = u"Norvo CONFIG 9.8.7"_s;

// The factory settings, exactly as this program writes them.
const QByteArray defaultsFile = "[File]\n"
                                "Format=1\n"
                                "Program=Norvo CONFIG 9.8.7\n"
                                "\n"
                                "[Tracker]\n"
                                "Callsign=NOCALL\n"
                                "Ssid=9\n"
                                "DigiPath=WIDE1-1 WIDE2-1\n"
                                "PttDelay=300ms\n"
                                "SymbolTable=/\n"
                                "SymbolCode=>\n"
                                "MicE=1\n"
                                "OutputMode=KISS Out\n"
                                "TransMode=Manual\n"
                                "DelayTime=0015\n"
                                "StatusText=NORVO\n"
                                "CommentText=144.640MHz\n"
                                "DigiEnable=0\n"
                                "SavePower=1\n"
                                "MapCorrection=0\n"
                                "LongitudeOffset=0\n"
                                "LatitudeOffset=0\n"
                                "VirtualGps=0\n"
                                "VirtualGpsPosition=!3035.00N/11417.00ErPHG1010\n"
                                "Frequency=144.6400\n"
                                "BeepEnable=1\n";

QByteArray withTracker(const QByteArray &trackerLines)
{
    return "[File]\nFormat=1\n[Tracker]\n" + trackerLines;
}

} // namespace

// Tests Profile against FakeFields, which stands in for the window. The usual path is fields to
// readFields() to toUtf8() for writing, and parse() to applyTo() for reading; snapshot() makes the
// two ends comparable. Each test builds its own fields and profile, so the order of the tests does
// not matter.
class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void writesFactorySettings();
    void roundTrip_data();
    void roundTrip();
    void quotesOnlyWhatNeedsIt_data();
    void quotesOnlyWhatNeedsIt();
    void refusesWhatIsNotAProfile_data();
    void refusesWhatIsNotAProfile();
    void readsHandWrittenForms();
    void missingKeyLeavesItsField();
    void keepsWhatItDoesNotKnow();
    void secondSaveChangesNothing_data();
    void secondSaveChangesNothing();
    void rulesRunBeforeLocksAreRestored();
    void givenValueFreesLockedSwitch();
    void savesAndLoadsFiles();
    void fixedWidthsFitAndLongTextsWarn_data();
    void fixedWidthsFitAndLongTextsWarn();
    void keepsWhatTheTrackerReportedWiderThanAWriteTakes();
    void namesKeysItDoesNotKnow();
};

void TestProfile::writesFactorySettings()
{
    FakeFields fields;
    fields.loadDefaults();
    Profile profile;
    profile.readFields(fields);
    // Compares the whole file byte for byte. The profile started empty, so this fixes the order of
    // the keys, their spelling and the blank line between the sections; a new or moved key needs
    // the same change in defaultsFile.
    QCOMPARE(profile.toUtf8(program), defaultsFile);
}

void TestProfile::roundTrip_data()
{
    // The column holds a function instead of a value, so a row can change any mix of texts,
    // switches and options.
    QTest::addColumn<Edit>("edit");

    QTest::newRow("factory settings") << Edit([](FakeFields &) {});
    QTest::newRow("ssid 10, offsets -16 and 45") << texts({{Field::Ssid, u"10"_s},
                                                           {Field::LongitudeOffset, u"-16"_s},
                                                           {Field::LatitudeOffset, u"45"_s}});
    // Unquoted values lose the blanks at their ends when read, so these texts survive only if the
    // writer quotes them.
    QTest::newRow("blanks at both ends") << texts({{Field::StatusText, u"  two  "_s},
                                                   {Field::CommentText, u"\tTab "_s},
                                                   {Field::Callsign, u" "_s}});
    QTest::newRow("latin-1 accents and other scripts")
        << texts({{Field::StatusText, u"Désirée à l'été"_s},
                  {Field::CommentText, u"ñ ü ß ÿ"_s},
                  {Field::VirtualGpsPosition, u"中文 ✓"_s}});
    QTest::newRow("quotes and backslashes") << texts({{Field::StatusText, u"\"quoted\""_s},
                                                      {Field::CommentText, u"back\\slash \\x41"_s},
                                                      {Field::SymbolTable, u"\\"_s},
                                                      {Field::SymbolCode, u"\""_s}});
    // A raw line end would cut the value into two lines, so these characters must be escaped. The
    // NUL is added as a QChar, which keeps it inside the string instead of ending the literal
    // there.
    QTest::newRow("control characters")
        << texts({{Field::StatusText, u"a\r\nb"_s},
                  {Field::CommentText, u"nul"_s + QChar(0) + u"end"_s},
                  {Field::Callsign, QString(QChar(0x7f)) + QChar(0x85)}});
    // An empty text is a value of its own: reading it has to clear the field. The target starts
    // with the factory Ssid of 9, so a key that was skipped would show.
    QTest::newRow("empty texts") << texts({{Field::StatusText, {}},
                                           {Field::CommentText, {}},
                                           {Field::Ssid, {}},
                                           {Field::Frequency, {}}});
    // These signs have a meaning at the start of a line, or as the first equals sign after the
    // key. Inside a value they are plain text.
    QTest::newRow("comment characters and equals signs")
        << texts({{Field::StatusText, u"# not a comment"_s},
                  {Field::CommentText, u"; a=b"_s},
                  {Field::Callsign, u"[X]"_s}});
    // The profile checks widths, switches and fixed choices, but not whether such a text makes
    // sense, so a half-finished entry can be saved and loaded again.
    QTest::newRow("typed texts the write would refuse") << texts({{Field::Ssid, u"abc"_s},
                                                                  {Field::DelayTime, u"15"_s},
                                                                  {Field::PttDelay, u"70ms"_s},
                                                                  {Field::TransMode, u"smart"_s}});
    QTest::newRow("digi enable locked") << state(Field::DigiEnable, 2);
    QTest::newRow("save power locked") << state(Field::SavePower, 2);
    QTest::newRow("virtual gps on") << Edit([](FakeFields &f) {
        f.setCheckState(Field::VirtualGps, 1);
        f.setText(Field::VirtualGpsPosition, u"!1234.56N/12345.67E>ABCDEFG"_s);
    });
    // Taking the state from 1 swaps 0 and 1. This needs the factory states, which are all 0 or 1;
    // a locked switch with its 2 would become -1.
    QTest::newRow("every switch flipped") << Edit([](FakeFields &f) {
        for (Field field : {Field::MicE, Field::DigiEnable, Field::SavePower, Field::MapCorrection,
                            Field::VirtualGps, Field::BeepEnable})
            f.setCheckState(field, 1 - f.checkState(field));
    });
    // Moves the selection from option 0, the factory choice, to option 2, which the file calls "UI
    // Out".
    QTest::newRow("ui out") << Edit([](FakeFields &f) {
        f.setOptionSelected(0, false);
        f.setOptionSelected(2, true);
    });
}

// Checks both directions: the fields must come back equal, and the parsed profile must write the
// same bytes. The first catches a value lost in reading, the second a line that reading changed.
void TestProfile::roundTrip()
{
    QFETCH(Edit, edit);

    FakeFields source;
    source.loadDefaults();
    edit(source);
    Profile written;
    written.readFields(source);
    const QByteArray bytes = written.toUtf8(program);

    ProfileError error;
    const auto read = Profile::parse(bytes, u"test.norvo"_s, &error);
    QVERIFY2(read, qPrintable(error.message()));
    FakeFields target;
    target.loadDefaults();
    // Start from other values everywhere, so that a field the file leaves out shows.
    target.setCheckState(Field::MicE, 0);
    target.setText(Field::Callsign, u"OTHER"_s);
    read->applyTo(target);
    QCOMPARE(snapshot(target), snapshot(source));
    // Written again, the file is the same byte for byte.
    QCOMPARE(read->toUtf8(program), bytes);
}

void TestProfile::quotesOnlyWhatNeedsIt_data()
{
    // A value is quoted if it has a blank at either end, starts with a quote or holds a control
    // character. Otherwise it is written as it stands, even with quotes or backslashes inside,
    // because the backslash escapes only within quotes.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("plain") << u"NORVO 2"_s << QByteArray("StatusText=NORVO 2");
    QTest::newRow("empty") << QString() << QByteArray("StatusText=");
    QTest::newRow("inner quote") << u"a\"b"_s << QByteArray("StatusText=a\"b");
    QTest::newRow("backslash") << u"\\"_s << QByteArray("StatusText=\\");
    QTest::newRow("accent in UTF-8") << u"é"_s << QByteArray("StatusText=\xc3\xa9");
    QTest::newRow("leading blank") << u" a"_s << QByteArray("StatusText=\" a\"");
    // The no-break space counts as a blank here although it is not ASCII; in UTF-8 it is the two
    // bytes c2 a0.
    QTest::newRow("trailing no-break space")
        << u"a\u00a0"_s << QByteArray("StatusText=\"a\xc2\xa0\"");
    QTest::newRow("leading quote") << u"\"a"_s << QByteArray("StatusText=\"\\\"a\"");
    // The value is a, line feed, b, backslash. The line feed becomes \x0a with exactly two hex
    // digits, so the b after it is text again, and the backslash is doubled because the value is
    // now quoted.
    QTest::newRow("line end") << u"a\nb\\"_s << QByteArray("StatusText=\"a\\x0ab\\\\\"");
    QTest::newRow("nul") << QString(QChar(0)) << QByteArray("StatusText=\"\\x00\"");
}

void TestProfile::quotesOnlyWhatNeedsIt()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, line);

    Profile profile;
    profile.setValue(u"StatusText"_s, value);
    const QByteArray bytes = profile.toUtf8(program);
    // Looks for the whole line, not a part of it, so needless quotes fail just as missing ones do.
    QVERIFY2(bytes.split('\n').contains(line), bytes.constData());
    const auto read = Profile::parse(bytes, u"x"_s, nullptr);
    QVERIFY(read);
    // The quoted form must also decode to the value it came from, which the comparison of the line
    // alone would not show.
    QCOMPARE(read->value(u"StatusText"_s), std::optional<QString>(value));
}

void TestProfile::refusesWhatIsNotAProfile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 0 means that the error belongs to the file as a whole and not to a line; the key is empty
    // where none can be named.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason"); // a part of it

    QTest::newRow("empty") << QByteArray() << 0 << QString() << u"empty"_s;
    // The length is given because the bytes include NULs, at which a plain literal would end: 7 +
    // 9 for the two lines, then 10 binary bytes, make 26. The literal is split after \x7f so that
    // the E is not read as another hex digit.
    QTest::newRow("binary") << QByteArray("[File]\nFormat=1\n\x7f"
                                          "ELF\x02\x01\x01\0\0\0",
                                          26)
                            << 3 << QString() << u"binary"_s;
    // A lone e9 byte is an accented letter in Latin-1 but no valid UTF-8. The file is refused with
    // its line number instead of being loaded with a replaced character.
    QTest::newRow("latin-1 text") << withTracker("StatusText=caf\xe9\n") << 4 << QString()
                                  << u"UTF-8"_s;
    // c3 opens a two-byte character whose second byte is missing at the end of the file.
    QTest::newRow("cut inside a character")
        << withTracker("StatusText=caf\xc3") << 4 << QString() << u"UTF-8"_s;
    QTest::newRow("cut inside a quoted value")
        << withTracker("Callsign=N0CALL\nStatusText=\"  half") << 5 << u"StatusText"_s
        << u"no closing quote"_s;
    // The broken header is reported on its own line, before the lack of a [Tracker] section could
    // be.
    QTest::newRow("cut before the settings")
        << QByteArray("[File]\nFormat=1\n[Trac") << 3 << QString() << u"brackets"_s;
    QTest::newRow("text after a quoted value")
        << withTracker("StatusText=\"a\" b\n") << 4 << u"StatusText"_s << u"after the closing"_s;
    // The file holds a backslash followed by n. Line ends are written as \x0a, and an escape the
    // reader does not know is an error, not a literal text.
    QTest::newRow("unknown escape")
        << withTracker("StatusText=\"a\\n\"\n") << 4 << u"StatusText"_s << u"escape"_s;
    // 2 is how the fields hold a lock in memory; a file must not use it.
    QTest::newRow("switch of 2") << withTracker("Callsign=A\nMicE=2\n") << 5 << u"MicE"_s
                                 << u"\"2\" is not a switch value (0 or 1)"_s;
    // "locked" is a value for switches such as DigiEnable and SavePower; for the others the
    // message offers just 0 or 1.
    QTest::newRow("locked where no model locks")
        << withTracker("BeepEnable=locked\n") << 4 << u"BeepEnable"_s << u"(0 or 1)"_s;
    QTest::newRow("lockable switch of yes")
        << withTracker("DigiEnable=yes\n") << 4 << u"DigiEnable"_s << u"(0, 1 or locked)"_s;
    QTest::newRow("output mode by number")
        << withTracker("OutputMode=1\n") << 4 << u"OutputMode"_s << u"\"KISS Out\""_s;
    QTest::newRow("digi path not an item")
        << withTracker("DigiPath=WIDE2-2\n") << 4 << u"DigiPath"_s << u"\"WIDE1-1\""_s;
    QTest::newRow("symbol table not an item")
        << withTracker("SymbolTable=|\n") << 4 << u"SymbolTable"_s << u"\"/\", \"\\\""_s;
    QTest::newRow("newer format") << QByteArray("[File]\nFormat=2\n[Tracker]\n") << 2 << u"Format"_s
                                  << u"newer"_s;
    QTest::newRow("format not a number")
        << QByteArray("[File]\nFormat=one\n[Tracker]\n") << 2 << u"Format"_s << u"\"one\""_s;
    QTest::newRow("no format") << QByteArray("\n[File]\nProgram=x\n[Tracker]\n") << 2 << u"Format"_s
                               << u"missing"_s;
    QTest::newRow("no file section")
        << QByteArray("[Tracker]\nCallsign=A\n") << 0 << QString() << u"[File]"_s;
    QTest::newRow("no tracker section")
        << QByteArray("[File]\nFormat=1\n") << 0 << QString() << u"[Tracker]"_s;
    QTest::newRow("the settings file of the program")
        << QByteArray("[DURUzuv]\npar5=COM3\n") << 0 << QString() << u"[File]"_s;
    // Keys are the same in any case, so this is a duplicate. The error is placed at the second
    // one, in the spelling of the file, and the reason points back to the first.
    QTest::newRow("a key twice") << withTracker("Ssid=1\nssid=2\n") << 5 << u"ssid"_s
                                 << u"first on line 4"_s;
    QTest::newRow("a section twice") << QByteArray("[File]\nFormat=1\n[Tracker]\n[tracker]\n") << 4
                                     << QString() << u"first on line 3"_s;
    QTest::newRow("a line without =")
        << withTracker("Callsign N0CALL\n") << 4 << QString() << u"key=value"_s;
    QTest::newRow("a key before any section")
        << QByteArray("Callsign=A\n[File]\nFormat=1\n[Tracker]\n") << 1 << u"Callsign"_s
        << u"before the first"_s;
    // Where the protocol fixes a width, a longer value cannot reach the tracker as it stands.
    QTest::newRow("callsign of nine")
        << withTracker("Ssid=9\nCallsign=DL1ABCDEF\n") << 5 << u"Callsign"_s
        << u"9 characters; the tracker takes at most 6"_s;
    QTest::newRow("symbol code of two")
        << withTracker("SymbolCode=>>\n") << 4 << u"SymbolCode"_s << u"at most 1"_s;
    QTest::newRow("delay time of five")
        << withTracker("DelayTime=00150\n") << 4 << u"DelayTime"_s << u"at most 4"_s;
    QTest::newRow("frequency of nine")
        << withTracker("Frequency=144.64000\n") << 4 << u"Frequency"_s << u"at most 8"_s;
    // The factory position is exactly 27 characters long; the 0 added at its end makes 28.
    QTest::newRow("position of 28")
        << withTracker("VirtualGpsPosition=!3035.00N/11417.00ErPHG10100\n") << 4
        << u"VirtualGpsPosition"_s << u"28 characters; the tracker takes at most 27"_s;
    // The width is counted after decoding: \x41 and \x42 are A and B, so the value is ABABCDE with
    // 7 characters, one over the limit. The error gives the key in the program's spelling, not as
    // typed.
    QTest::newRow("callsign counted unquoted")
        << withTracker("callsign=\"AB\\x41\\x42CDE\"\n") << 4 << u"Callsign"_s << u"7 characters"_s;
    // The last line is wrong: nothing of the file may have been taken before the check.
    QTest::newRow("bad value on the last line")
        << withTracker("Callsign=N0CALL\nSsid=10\nVirtualGps=on") << 6 << u"VirtualGps"_s
        << u"\"on\""_s;
}

// Each row must be refused with the right place and reason. The reason is compared by a fragment,
// so its wording can change around that part, while file name, line and key must match exactly.
void TestProfile::refusesWhatIsNotAProfile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, key);
    QFETCH(QString, reason);

    ProfileError error;
    QVERIFY(!Profile::parse(bytes, u"backup.norvo"_s, &error));
    QCOMPARE(error.fileName, u"backup.norvo"_s);
    QCOMPARE(error.line, line);
    QCOMPARE(error.key, key);
    QVERIFY2(error.reason.contains(reason), qPrintable(error.reason));
    const QString where = line > 0 ? u"backup.norvo:%1: "_s.arg(line) : u"backup.norvo: "_s;
    QVERIFY2(error.message().startsWith(where + (key.isEmpty() ? QString() : key + u": "_s)),
             qPrintable(error.message()));
}

void TestProfile::readsHandWrittenForms()
{
    // Notepad's byte order mark, CR LF, blanks around "=", names in any case, comments, and no
    // line end after the last line.
    const QByteArray bytes = "\xef\xbb\xbf; written by hand\r\n"
                             "[file]\r\n"
                             "  format = 1\r\n"
                             "[TRACKER]\r\n"
                             "# the station\r\n"
                             "callsign = N0CALL \r\n"
                             "SSID=10\r\n"
                             "outputmode=UI Out";
    ProfileError error;
    const auto profile = Profile::parse(bytes, u"hand.norvo"_s, &error);
    QVERIFY2(profile, qPrintable(error.message()));
    FakeFields fields;
    fields.loadDefaults();
    profile->applyTo(fields);
    // The line ends in a blank and a CR, and neither may become part of the callsign.
    QCOMPARE(fields.text(Field::Callsign), u"N0CALL"_s);
    QCOMPARE(fields.text(Field::Ssid), u"10"_s);
    // Selecting the named mode also has to clear the factory choice; two selected options would be
    // a state the window cannot show.
    QVERIFY(!fields.isOptionSelected(0));
    QVERIFY(fields.isOptionSelected(2));
}

void TestProfile::missingKeyLeavesItsField()
{
    FakeFields fields;
    fields.loadDefaults();
    // The version is not a profile setting; a marked text shows whether applyTo() touches it.
    fields.setText(Field::Version, u"NORVO 2.0"_s);
    const Snapshot before = snapshot(fields);

    const auto profile =
        Profile::parse(withTracker("Callsign=DL1ABC\nOutputMode=\nDigiPath=\n"), u"x"_s, nullptr);
    QVERIFY(profile);
    profile->applyTo(fields);

    // The expected state is the old one with two entries changed. DigiPath was given empty too but
    // is not changed here, so any other difference fails the test.
    Snapshot expected = before;
    expected[u"Callsign"_s] = u"DL1ABC"_s;
    // An empty output mode is a window where none was ever selected; a list keeps its choice.
    expected[u"OutputMode"_s] = QString();
    QCOMPARE(snapshot(fields), expected);
    QCOMPARE(fields.text(Field::Version), u"NORVO 2.0"_s);
}

void TestProfile::keepsWhatItDoesNotKnow()
{
    const QByteArray original = "; my club's settings\n"
                                "[File]\n"
                                "Format=1\n"
                                "Program=Norvo CONFIG 0.1\n"
                                "Origin=club\n"
                                "\n"
                                "[Tracker]\n"
                                "Note=\" keep my blanks \"\n"
                                "callsign=OLD\n"
                                "Antenna=dipole\n"
                                "# a comment\n"
                                "\n"
                                "[Car]\n"
                                "Plate=AB 123\n";
    const auto profile = Profile::parse(original, u"club.norvo"_s, nullptr);
    QVERIFY(profile);

    FakeFields fields;
    fields.loadDefaults();
    fields.setText(Field::Callsign, u"NEW"_s);
    // A copy is needed because the parsed profile is const. It carries the comments, unknown keys
    // and order of the file, which readFields() then updates instead of starting anew.
    Profile changed = *profile;
    changed.readFields(fields);
    const QByteArray bytes = changed.toUtf8(program);

    // Known keys change in place; the keys the file lacked follow its last key in [Tracker].
    QByteArray expected = "; my club's settings\n"
                          "[File]\n"
                          "Format=1\n"
                          "Program=Norvo CONFIG 9.8.7\n"
                          "Origin=club\n"
                          "\n"
                          "[Tracker]\n"
                          "Note=\" keep my blanks \"\n"
                          "Callsign=NEW\n"
                          "Antenna=dipole\n";
    // Callsign was in the file already and stays where it was, so what gets added is the rest of
    // the factory keys, from Ssid to the end, in their usual order.
    const qsizetype ssid = defaultsFile.indexOf("Ssid=");
    expected += defaultsFile.mid(ssid);
    expected += "# a comment\n"
                "\n"
                "[Car]\n"
                "Plate=AB 123\n";
    QCOMPARE(bytes, expected);
    const auto reread = Profile::parse(bytes, u"club.norvo"_s, nullptr);
    QVERIFY(reread);
    QCOMPARE(reread->value(u"Ssid"_s), std::optional<QString>(u"9"_s));
    QCOMPARE(reread->value(u"Note"_s), std::optional<QString>(u" keep my blanks "_s));
    // value() looks in [Tracker]; a key of another section is kept in the file but not found here.
    QVERIFY(!reread->value(u"Plate"_s));
    // No defaults are loaded, so the values that have to match come from the file.
    FakeFields again;
    reread->applyTo(again);
    QCOMPARE(snapshot(again), snapshot(fields));
}

// A file saved by the program and read again saves to the same bytes: lines it keeps do not
// change a little with each save.
void TestProfile::secondSaveChangesNothing_data()
{
    // The bytes to be kept, placed at the very start of the file or right after the [Tracker]
    // header.
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<bool>("atStart");
    QTest::newRow("comment") << QByteArray("; note\n") << false;
    QTest::newRow("comment ending in CRs") << QByteArray("; note\r\r\r\n") << false;
    QTest::newRow("blank line of CRs") << QByteArray("\r\r\n") << false;
    QTest::newRow("CR before a comment") << QByteArray("\r# note\n") << false;
    QTest::newRow("UTF-8 mark starting a key, after a CR")
        << QByteArray("\r\xef\xbb\xbfNote=1\n") << false;
    QTest::newRow("two UTF-8 marks starting a comment")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf; note\n") << false;
    // The first mark is the file's; a second one kept on the first line would be read as the
    // file's mark next time.
    QTest::newRow("two UTF-8 marks alone, first in the file")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf\n") << true;
    QTest::newRow("three UTF-8 marks and a comment, first in the file")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf\xef\xbb\xbf# note\n") << true;
}

// The first save may still tidy up the file, which is why it is not compared with the original.
// From then on the bytes must stay the same.
void TestProfile::secondSaveChangesNothing()
{
    QFETCH(QByteArray, kept);
    QFETCH(bool, atStart);
    const QByteArray file = atStart ? kept + "[File]\nFormat=1\n[Tracker]\nCallsign=AB1CD\n"
                                    : "[File]\nFormat=1\n[Tracker]\n" + kept + "Callsign=AB1CD\n";
    const auto profile = Profile::parse(file, u"kept.norvo"_s, nullptr);
    QVERIFY(profile);
    const QByteArray first = profile->toUtf8(program);
    const auto reread = Profile::parse(first, u"kept.norvo"_s, nullptr);
    QVERIFY(reread);
    QCOMPARE(reread->toUtf8(program), first);
}

void TestProfile::rulesRunBeforeLocksAreRestored()
{
    // The window's rule enables SavePower whenever the virtual GPS is off; the model's lock
    // must still hold afterwards.
    FakeFields fields;
    bool ran = false;
    // The checks inside prove the order: the file's values are in the fields before the rules run.
    // A failing QCOMPARE returns from the lambda alone, which leaves ran false and stops the test
    // below.
    const auto rules = [&] {
        QCOMPARE(fields.checkState(Field::VirtualGps), 0);
        QCOMPARE(fields.text(Field::Frequency), u"430.0000"_s);
        fields.setEnabled(Field::SavePower, true);
        ran = true;
    };
    const auto profile = Profile::parse(
        withTracker("SavePower=locked\nVirtualGps=0\nFrequency=430.0000\n"), u"x"_s, nullptr);
    QVERIFY(profile);
    profile->applyTo(fields, rules);
    // Without this, an applyTo() that never called the rules would pass the checks that follow.
    QVERIFY(ran);
    QCOMPARE(fields.checkState(Field::SavePower), 2);
    QVERIFY(!fields.isEnabled(Field::SavePower));
}

void TestProfile::givenValueFreesLockedSwitch()
{
    FakeFields fields;
    fields.loadDefaults();
    // A lock is state 2 together with a disabled switch. The plain value 1 in the file has to undo
    // both.
    fields.setCheckState(Field::DigiEnable, 2);
    fields.setEnabled(Field::DigiEnable, false);
    // Disabled for another reason (the virtual-GPS rule): the profile leaves that alone.
    fields.setEnabled(Field::SavePower, false);

    const auto profile =
        Profile::parse(withTracker("DigiEnable=1\nSavePower=0\n"), u"x"_s, nullptr);
    QVERIFY(profile);
    profile->applyTo(fields);
    QCOMPARE(fields.checkState(Field::DigiEnable), 1);
    QVERIFY(fields.isEnabled(Field::DigiEnable));
    // The value is taken although the switch is disabled. SavePower was not in state 2, so it was
    // not locked and stays disabled.
    QCOMPARE(fields.checkState(Field::SavePower), 0);
    QVERIFY(!fields.isEnabled(Field::SavePower));
}

void TestProfile::savesAndLoadsFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tracker.norvo"_s);
    FakeFields fields;
    fields.loadDefaults();
    Profile profile;
    profile.readFields(fields);

    QString saveError;
    QVERIFY2(profile.save(path, program, &saveError), qPrintable(saveError));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is opened without QIODevice::Text, so line ends changed by save() would show up
    // here.
    QCOMPARE(file.readAll(), defaultsFile);

    ProfileError error;
    QVERIFY2(Profile::load(path, &error), qPrintable(error.message()));
    QVERIFY(!Profile::load(dir.filePath(u"missing.norvo"_s), &error));
    // The same error object was passed to the successful load before, so the name must be that of
    // the failed one.
    QCOMPARE(error.fileName, dir.filePath(u"missing.norvo"_s));
    QVERIFY(!error.reason.isEmpty());

    // A file that cannot be written leaves what was there.
    QVERIFY(!profile.save(dir.filePath(u"no/such/dir.norvo"_s), program, &saveError));
    QVERIFY2(saveError.contains(u"no/such/dir.norvo"_s), qPrintable(saveError));
}

// A value at its width is taken; a comment or status longer than its box is taken and said.
void TestProfile::fixedWidthsFitAndLongTextsWarn_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("warnings"); // "line key"

    // The status text is exactly 14 characters long, the most its box takes, so there is no
    // warning.
    QTest::newRow("every width filled")
        << QByteArray("Callsign=DL1ABC\nSymbolCode=>\nDelayTime=9999\nFrequency=144.6400\n"
                      "VirtualGpsPosition=!3035.00N/11417.00ErPHG1010\n"
                      "StatusText=14 characters!\nCommentText=\n")
        << QStringList{};
    QTest::newRow("status and comment longer than their boxes")
        << QByteArray("StatusText=fifteen chars!!\nCallsign=A\nCommentText=\"a comment that runs "
                      "on\"\n")
        << QStringList{u"4 StatusText"_s, u"6 CommentText"_s};
}

void TestProfile::fixedWidthsFitAndLongTextsWarn()
{
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, warnings);

    ProfileError error;
    QList<ProfileError> found;
    // Warnings go to a list of their own and do not make parse() fail; error is for a refused
    // file.
    const auto profile = Profile::parse(withTracker(lines), u"long.norvo"_s, &error, &found);
    QVERIFY2(profile, qPrintable(error.message()));
    QStringList where;
    for (const ProfileError &warning : found) {
        QCOMPARE(warning.fileName, u"long.norvo"_s);
        QVERIFY2(warning.reason.contains(u"longer than the 14 its box takes"_s),
                 qPrintable(warning.reason));
        where << u"%1 %2"_s.arg(warning.line).arg(warning.key);
    }
    QCOMPARE(where, warnings);

    // Written again, the warnings name the lines of the written file.
    FakeFields fields;
    profile->applyTo(fields);
    Profile out;
    out.readFields(fields);
    QList<ProfileError> onWriting;
    QVERIFY(out.written(program, u"out.norvo"_s, &error, &onWriting));
    QCOMPARE(onWriting.size(), warnings.size());
    // Line numbers count from 1 and the list from 0. The expected line is built without quotes,
    // which holds because these texts need none when written, even the comment that was quoted in
    // the input; a row with blanks at the ends would not fit this check.
    for (const ProfileError &warning : onWriting)
        QCOMPARE(
            out.toUtf8(program).split('\n').at(warning.line - 1),
            warning.key.toUtf8() + '=' +
                fields.text(warning.key == u"StatusText"_s ? Field::StatusText : Field::CommentText)
                    .toUtf8());
}

// A report may leave a longer delay time in the window than the tracker takes in a write. What
// the tracker reported is the user's backup: it is saved, with a warning, and a file read for a
// write refuses it.
void TestProfile::keepsWhatTheTrackerReportedWiderThanAWriteTakes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"long.norvo"_s);
    FakeFields fields;
    fields.loadDefaults();
    // Six characters where a write takes four.
    fields.setText(Field::DelayTime, u"012345"_s);
    Profile profile;
    profile.readFields(fields);

    ProfileError error;
    QList<ProfileError> warnings;
    QVERIFY(profile.written(program, u"out.norvo"_s, &error, &warnings));
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first().message(),
             u"out.norvo:15: DelayTime: 6 characters; the tracker takes at most 4 when written"_s);
    QString saveError;
    QVERIFY2(profile.save(path, program, &saveError), qPrintable(saveError));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The line ends on both sides make sure that the complete value is there, not cut to four
    // characters.
    QVERIFY(saved.readAll().contains("\nDelayTime=012345\n"));

    // Without a stated use, load() applies the strict rules for a write and refuses what save()
    // has just stored.
    QVERIFY(!Profile::load(path, &error));
    QCOMPARE(error.message(),
             path + u":15: DelayTime: 6 characters; the tracker takes at most 4"_s);
    // Use::Keep reads the same file for keeping: the width is no longer a reason to refuse it, and
    // the value comes back in full.
    const auto kept = Profile::load(path, &error, &warnings, Profile::Use::Keep);
    QVERIFY(kept);
    QCOMPARE(kept->value(u"DelayTime"_s), u"012345"_s);
    // The list still held the warning from written(), so a size of 1 rules out that loading adds
    // to old entries.
    QCOMPARE(warnings.size(), 1);
}

void TestProfile::namesKeysItDoesNotKnow()
{
    const auto profile = Profile::parse(
        withTracker("Callsgn=DL2XYZ\nssid=3\n; Note=x\nnote=kept\n"), u"x"_s, nullptr);
    QVERIFY(profile);
    // Unknown keys come in the order and spelling of the file. ssid is known in any case, and the
    // commented Note does not count.
    QCOMPARE(profile->unknownKeys(), (QStringList{u"Callsgn"_s, u"note"_s}));
    FakeFields fields;
    fields.loadDefaults();
    profile->applyTo(fields);
    // A misspelled key is not guessed at: the callsign keeps its factory text, which is why the
    // unknown keys need to be reported.
    QCOMPARE(fields.text(Field::Callsign), u"NOCALL"_s);
    QCOMPARE(fields.text(Field::Ssid), u"3"_s);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
