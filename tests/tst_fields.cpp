// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/defaults.h"
#include "config/fields.h"
#include "config/fieldvalues.h"
#include "config/profile.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The fields, noting which field each setting reached, in order.
class RecordingFields : public FieldValues
{
public:
    // The name is noted first and the base class then stores the value, so the same object serves
    // for checking both the order and the resulting contents.
    void setText(Field field, const QString &text) override
    {
        order << Fields::row(field).name.toString();
        FieldValues::setText(field, text);
    }
    void setCheckState(Field field, int state) override
    {
        order << Fields::row(field).name.toString();
        FieldValues::setCheckState(field, state);
    }
    // An option group is set through one call per option, but it is a single row in the table.
    // Consecutive calls are folded into one entry, so three options in a row add the name once. If
    // another field came in between, the name would be added again and the order check would fail.
    void setOptionSelected(int index, bool selected) override
    {
        if (order.isEmpty() || order.last() != Fields::outputModeRow().name)
            order << Fields::outputModeRow().name.toString();
        FieldValues::setOptionSelected(index, selected);
    }

    // Row names in the order their setters were called, compared at the end with the order the
    // table asks for.
    QStringList order;
};

} // namespace

class TestFields : public QObject
{
    Q_OBJECT

private slots:
    void itemLists_data();
    void itemLists();
    void maxTypedLength_data();
    void maxTypedLength();
    void ssidCharacters_data();
    void ssidCharacters();
    void offsetCharacters_data();
    void offsetCharacters();
    void everyOffsetItemRoundTrips();
    void everyRowReachesDefaultsProfilesAndLimits();
    void reportCodes();
};

// The actual lists are fetched here, while the rows are built, so the test function merely
// compares two columns.
void TestFields::itemLists_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("expected");

    // The list offers 1 to 14, which is narrower than the 0 to 15 that the character conversion is
    // tested with.
    QStringList ssids;
    for (int n = 1; n <= 14; ++n)
        ssids << QString::number(n);
    QTest::newRow("ssid") << Fields::items(Field::Ssid) << ssids;
    QTest::newRow("ptt delay") << Fields::items(Field::PttDelay)
                               << QStringList{"60ms",  "120ms", "180ms", "300ms",
                                              "480ms", "600ms", "1000ms"};
    QTest::newRow("digi path") << Fields::items(Field::DigiPath)
                               << QStringList{"Non", "WIDE1-1", "WIDE1-1 WIDE2-1",
                                              "WIDE1-1 WIDE2-2"};
    QTest::newRow("symbol table") << Fields::items(Field::SymbolTable) << QStringList{"/", "\\"};
    QTest::newRow("trans mode") << Fields::items(Field::TransMode)
                                << QStringList{"Manual", "Auto", "Manual+Auto", "Smart",
                                               "Smart+Manual"};
    // The output mode belongs to no Field, so its captions come from a function of their own
    // instead of items(Field).
    QTest::newRow("output mode") << Fields::outputModeCaptions()
                                 << QStringList{"KISS Out", "Waypoint Out", "UI Out"};
}

void TestFields::itemLists()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, expected);
    QCOMPARE(items, expected);
}

// The last three rows are two lists and a label, for which the limit is 0 because nothing is typed
// into them.
void TestFields::maxTypedLength_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("length");

    QTest::newRow("callsign") << Field::Callsign << 6;
    QTest::newRow("symbol code") << Field::SymbolCode << 1;
    QTest::newRow("comment") << Field::CommentText << 14;
    QTest::newRow("status") << Field::StatusText << 14;
    QTest::newRow("delay time") << Field::DelayTime << 4;
    QTest::newRow("position") << Field::VirtualGpsPosition << 27;
    QTest::newRow("frequency") << Field::Frequency << 8;
    QTest::newRow("ssid list") << Field::Ssid << 0;
    QTest::newRow("offset list") << Field::LongitudeOffset << 0;
    QTest::newRow("version label") << Field::Version << 0;
}

void TestFields::maxTypedLength()
{
    QFETCH(Field, field);
    QFETCH(int, length);
    QCOMPARE(Fields::maxTypedLength(field), length);
}

// The character is '0' plus the number, carried on past the digits: 10 gives code 48 + 10 = 58,
// which is ':', and 15 gives 63, which is '?'.
void TestFields::ssidCharacters_data()
{
    QTest::addColumn<int>("ssid");
    QTest::addColumn<QChar>("character");

    QTest::newRow("0") << 0 << QChar(u'0');
    QTest::newRow("9") << 9 << QChar(u'9');
    QTest::newRow("10 colon") << 10 << QChar(u':');
    QTest::newRow("14 greater-than") << 14 << QChar(u'>');
    QTest::newRow("15 question mark") << 15 << QChar(u'?');
}

void TestFields::ssidCharacters()
{
    QFETCH(int, ssid);
    QFETCH(QChar, character);
    QCOMPARE(Fields::ssidChar(ssid), character);
    QCOMPARE(Fields::ssidFromChar(character), ssid);
}

// The character is 'P' (code 80) plus the offset: -45 gives 35, '#', and 45 gives 125, '}'. The
// exception is -16, which would give 64, '@', and uses '!' instead. '!' is code 33, below the
// range the other offsets reach, so it can be turned back without ambiguity.
void TestFields::offsetCharacters_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QChar>("character");

    QTest::newRow("-45") << -45 << QChar(u'#');
    QTest::newRow("0") << 0 << QChar(u'P');
    QTest::newRow("45") << 45 << QChar(u'}');
    QTest::newRow("-16 stands in as !") << -16 << QChar(u'!');
    QTest::newRow("-15") << -15 << QChar(u'A');
}

void TestFields::offsetCharacters()
{
    QFETCH(int, offset);
    QFETCH(QChar, character);
    QCOMPARE(Fields::offsetChar(offset), character);
    QCOMPARE(Fields::offsetFromChar(character), offset);
}

void TestFields::everyOffsetItemRoundTrips()
{
    const QStringList items = Fields::items(Field::LongitudeOffset);
    // From -45 to 45 there are 45 + 1 + 45 = 91 items, and item i stands for i - 45, which puts
    // "0" at index 45.
    QCOMPARE(items.size(), 91);
    QCOMPARE(items.first(), "-45");
    QCOMPARE(items.at(45), "0");
    QCOMPARE(items.last(), "45");
    for (const QString &item : items) {
        const QChar c = Fields::offsetChar(item.toInt());
        // A round trip alone would not notice '@' if both directions agreed on it, so it is ruled
        // out separately.
        QVERIFY2(c != u'@', qPrintable(item));
        QCOMPARE(QString::number(Fields::offsetFromChar(c)), item);
    }
}

// What a row says is what "Load Default", the profile and the typed limits do.
void TestFields::everyRowReachesDefaultsProfilesAndLimits()
{
    RecordingFields fields;
    loadFactoryDefaults(fields);
    Profile profile;
    // The profile copies what the fields hold, so the defaults have to be loaded first. After
    // that, fields and profile can both be checked against the same row.
    profile.readFields(fields);

    QStringList loadOrder;
    QList<Profile::Key> keys;
    int rowsWithField = 0;
    for (const Fields::Row &row : Fields::table()) {
        const QString name = row.name.toString();
        // Positions count from 1, and 0 means the row takes no part in loading. Rows may come in
        // any order: a row with position 3 seen first grows the list to three and fills index 2,
        // leaving two empty names. Gaps that stay empty fail the comparison with the recorded
        // order.
        if (row.loadOrder > 0) {
            QVERIFY2(!loadOrder.contains(name), qPrintable(name));
            loadOrder.resize(std::max<qsizetype>(loadOrder.size(), row.loadOrder));
            // An occupied slot means that two rows claim the same position.
            QVERIFY2(loadOrder[row.loadOrder - 1].isEmpty(), qPrintable(name));
            loadOrder[row.loadOrder - 1] = name;
        }
        // Only a text box takes a typed limit, and only a text's width is fixed.
        if (row.kind != Fields::Kind::Text) {
            QCOMPARE(row.typedLimit, 0);
            QVERIFY(!row.widthFixed);
        }
        if (row.field) {
            ++rowsWithField;
            // Comparing addresses shows that the lookup returns this very row. Two rows naming the
            // same field could not both pass.
            QCOMPARE(&Fields::row(*row.field), &row);
            QCOMPARE(Fields::maxTypedLength(*row.field), row.typedLimit);
            QCOMPARE(Fields::protocolWidth(*row.field), row.widthFixed ? row.typedLimit : 0);
        }
        const QStringList items = Fields::items(row);
        switch (row.kind) {
        case Fields::Kind::Label:
            // A label has to have a field, as it is dereferenced without a check, yet it has no
            // key and no value in the profile.
            QVERIFY(Fields::profileKey(*row.field).isEmpty());
            QVERIFY(!profile.value(name));
            QCOMPARE(row.loadOrder, 0);
            // This continues the loop over the rows, not just the switch, and so keeps labels out
            // of the expected profile keys.
            continue;
        case Fields::Kind::Text:
            QCOMPARE(fields.text(*row.field), row.factoryText);
            QCOMPARE(profile.value(name), row.factoryText.toString());
            QVERIFY(items.isEmpty());
            break;
        case Fields::Kind::List:
        case Fields::Kind::ChoiceList:
            QCOMPARE(fields.text(*row.field), row.factoryText);
            QCOMPARE(profile.value(name), row.factoryText.toString());
            // A default missing from its own list would be a value the user could not pick again.
            QVERIFY2(items.contains(row.factoryText.toString()), qPrintable(name));
            break;
        case Fields::Kind::Switch:
        case Fields::Kind::LockableSwitch:
            QCOMPARE(fields.checkState(*row.field), row.factoryState);
            // The profile keeps a switch as its state number in decimal text.
            QCOMPARE(profile.value(name), QString::number(row.factoryState));
            break;
        // Here factoryState is the index of the chosen option. With 1, option 1 has to be selected
        // and every other one not, and the profile holds the caption items.at(1), not the number.
        case Fields::Kind::OptionGroup:
            QVERIFY(!row.field);
            for (int index = 0; index < items.size(); ++index)
                QCOMPARE(fields.isOptionSelected(index), index == row.factoryState);
            QCOMPARE(profile.value(name), items.at(row.factoryState));
            break;
        }
        if (row.field)
            QCOMPARE(Fields::profileKey(*row.field), name);
        keys.append({name, row.field});
    }
    // No field can have two rows, as the address check above shows, so matching counts mean that
    // no field lacks a row.
    QCOMPARE(rowsWithField, FieldCount);
    QCOMPARE(fields.order, loadOrder);
    // The sizes are compared first so that at(i) below stays in range. Keys have to follow table
    // order, which is separate from the load order.
    QCOMPARE(Profile::keys().size(), keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QCOMPARE(Profile::keys().at(i).name, keys.at(i).name);
        QCOMPARE(Profile::keys().at(i).field, keys.at(i).field);
    }
}

// Scanning from -1 to 99 tests the rejected codes as well: -1, the gap at 11 and everything from
// 18 up must be missing from the result.
void TestFields::reportCodes()
{
    QList<int> codes;
    for (int code = -1; code <= 99; ++code) {
        if (Fields::isReportCode(code))
            codes << code;
    }
    QCOMPARE(codes, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17}));
}

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestFields)
#include "tst_fields.moc"
