// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual GPS's position text: what a text reads as, why one does not, and the text built
// from decimal degrees.
#include "config/aprsposition.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace AprsPosition;

// Qt Test pairs a slot with the "_data" slot of the same name and runs it once per row, so a new
// case usually needs just a new row. The tests cover read() and compose() as opposite directions,
// describe() for the wording in both languages, and readCoordinates() for plain decimal pairs.
class TestAprsPosition : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void describes();
    void composes_data();
    void composes();
    void composedTextsReadBack();
    void coordinates_data();
    void coordinates();
};

void TestAprsPosition::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("symbol"); // table and code
    QTest::addColumn<QString>("phg");    // the four digits, or empty

    // Minutes become decimal degrees by a division by 60: 30 + 35/60 = 30.5833333 and 114 + 17/60
    // = 114.2833333.
    QTest::newRow("factory") << u"!3035.00N/11417.00ErPHG1010"_s << 30.5833333 << 114.2833333
                             << u"/r"_s << u"1010"_s;
    QTest::newRow("no PHG") << u"!3035.00N/11417.00E>"_s << 30.5833333 << 114.2833333 << u"/>"_s
                            << QString();
    // S and W turn the sign: 33 + 52.12/60 = 33.8686667 is expected negative, and so is 151 +
    // 12.34/60 = 151.2056667.
    QTest::newRow("south west") << u"!3352.12S/15112.34W-"_s << -33.8686667 << -151.2056667
                                << u"/-"_s << QString();
    QTest::newRow("alternate table")
        << u"!0000.00N\\00000.00E#"_s << 0.0 << 0.0 << u"\\#"_s << QString();
    // A digit in the table's place is kept as the table character, so the symbol reads "7k". 48 +
    // 7.05/60 = 48.1175 and 11 + 23.44/60 = 11.3906667, west.
    QTest::newRow("overlay") << u"!4807.05N701123.44WkPHG5132"_s << 48.1175 << -11.3906667
                             << u"7k"_s << u"5132"_s;
    QTest::newRow("messaging") << u"=4903.50N/07201.75W-"_s << 49.0583333 << -72.0291667 << u"/-"_s
                               << QString();
    // The bounds belong to the range: exactly 90 and 180 degrees read, while one hundredth of a
    // minute more is refused in refuses_data().
    QTest::newRow("north pole") << u"!9000.00N/18000.00W>"_s << 90.0 << -180.0 << u"/>"_s
                                << QString();
    // 59.99 is the largest value two decimals of minutes can hold: 59.99/60 = 0.9998333. The last
    // PHG digit is 8 here because 9 is refused as a directivity.
    QTest::newRow("largest minutes")
        << u"!8959.99N/17959.99E>PHG9998"_s << 89.9998333 << 179.9998333 << u"/>"_s << u"9998"_s;
}

void TestAprsPosition::reads()
{
    QFETCH(QString, text);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, symbol);
    QFETCH(QString, phg);

    const Reading reading = read(text);
    // This check comes first because a failed QVERIFY2 leaves the function, so the position below
    // is not dereferenced when the text did not read.
    QVERIFY2(reading.reads(), qPrintable(reading.problem.english));
    QVERIFY(reading.problem.english.isEmpty() && reading.problem.chinese.isEmpty());
    // The rows carry seven decimals, hence a tolerance instead of equality. It still catches an
    // error of one hundredth of a minute, which is about 0.000167 degrees.
    QVERIFY(qAbs(reading.position->latitude() - latitude) < 1e-6);
    QVERIFY(qAbs(reading.position->longitude() - longitude) < 1e-6);
    QCOMPARE(QString(reading.position->symbolTable) + reading.position->symbolCode, symbol);
    QCOMPARE(reading.position->phg.has_value(), !phg.isEmpty());
    // The digits are joined back into one text, so a swap of two fields, say height and gain,
    // shows as a different order.
    if (reading.position->phg) {
        const Phg &p = *reading.position->phg;
        QCOMPARE(u"%1%2%3%4"_s.arg(p.power).arg(p.height).arg(p.gain).arg(p.directivity), phg);
    }
}

void TestAprsPosition::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // a part of the English reason

    QTest::newRow("empty") << QString() << u"empty"_s;
    QTest::newRow("no type") << u"3035.00N/11417.00ErPHG1010"_s << u"begins with"_s;
    // Type, latitude, table and longitude make 1 + 8 + 1 + 9 = 19 characters. The symbol code that
    // must follow is absent, and the reason names the length found.
    QTest::newRow("short") << u"!3035.00N/11417.00E"_s << u"too short: 19"_s;
    // The full form has 27 characters, the 19 before the symbol code, the code itself and seven
    // for PHG. This text has 28.
    QTest::newRow("long") << u"!3035.00N/11417.00ErPHG10101"_s << u"too long"_s;
    // With 26 characters this is within the length limit, so it must fail for what follows the
    // symbol and not for its size.
    QTest::newRow("comment") << u"!3035.00N/11417.00Er hello"_s << u"after the symbol"_s;
    QTest::newRow("PHG short") << u"!3035.00N/11417.00ErPHG101"_s << u"four digits"_s;
    // The extra slash keeps the later fields in their columns, so the latitude's form is the one
    // thing wrong.
    QTest::newRow("latitude form") << u"!303500N//11417.00ErPHG1010"_s << u"not DDMM.mm"_s;
    QTest::newRow("latitude letter") << u"!30A5.00N/11417.00ErPHG1010"_s << u"not DDMM.mm"_s;
    QTest::newRow("latitude degrees") << u"!9100.00N/11417.00ErPHG1010"_s << u"latitude is out"_s;
    // Sixty minutes are refused and not carried over into the next degree.
    QTest::newRow("latitude minutes") << u"!3060.00N/11417.00ErPHG1010"_s << u"latitude is out"_s;
    // Degrees and minutes are each within their own limits here; their sum is what lies beyond 90.
    QTest::newRow("beyond the pole") << u"!9000.01N/11417.00ErPHG1010"_s << u"latitude is out"_s;
    QTest::newRow("hemisphere") << u"!3035.00X/11417.00ErPHG1010"_s << u"N or S"_s;
    QTest::newRow("table") << u"!3035.00N*11417.00ErPHG1010"_s << u"symbol table"_s;
    QTest::newRow("lower-case overlay") << u"!3035.00Na11417.00ErPHG1010"_s << u"symbol table"_s;
    QTest::newRow("longitude form") << u"!3035.00N/1141700.ErPHG1010"_s << u"not DDDMM.mm"_s;
    QTest::newRow("longitude degrees") << u"!3035.00N/18100.00ErPHG1010"_s << u"longitude is out"_s;
    QTest::newRow("longitude minutes") << u"!3035.00N/11460.00ErPHG1010"_s << u"longitude is out"_s;
    QTest::newRow("beyond 180") << u"!3035.00N/18000.01ErPHG1010"_s << u"longitude is out"_s;
    QTest::newRow("east west") << u"!3035.00N/11417.00NrPHG1010"_s << u"E or W"_s;
    QTest::newRow("symbol code") << u"!3035.00N/11417.00E PHG1010"_s << u"symbol code"_s;
    // The reason counts the PHG digits from 1: in "1x10" the letter stands second.
    QTest::newRow("PHG letter") << u"!3035.00N/11417.00ErPHG1x10"_s << u"digit 2"_s;
    QTest::newRow("PHG directivity") << u"!3035.00N/11417.00ErPHG1019"_s << u"directivity"_s;
}

void TestAprsPosition::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);

    const Reading reading = read(text);
    QVERIFY(!reading.reads());
    // A part of the reason is enough, so the wording around it may change. The whole reason is
    // printed when the part is not found.
    QVERIFY2(reading.problem.english.contains(reason), qPrintable(reading.problem.english));
    // Both languages say it.
    QVERIFY(!reading.problem.chinese.isEmpty());
    QVERIFY(reading.problem.chinese != reading.problem.english);
}

void TestAprsPosition::describes()
{
    const Reading reading = read(u"!3035.00N/11417.00ErPHG5132"_s);
    QVERIFY(reading.reads());
    const Text text = describe(*reading.position);
    // The digits 5132 are codes, not quantities: power 5 squared = 25 W, height 10 times 2 to the
    // power 1 = 20 ft, gain 3 dB as it stands, direction 2 times 45 = 90 degrees.
    QCOMPARE(text.english, u"latitude 30°35.00' N, longitude 114°17.00' E (30.58333, 114.28333)\n"
                           u"symbol: table /, code r\n"
                           u"PHG: power 25 W, height 20 ft (6 m), gain 3 dB, directed to 90°"_s);
    QVERIFY(text.chinese.contains(u"纬度 30°35.00' N"_s));
    QVERIFY(text.chinese.contains(u"25 W"_s));

    // South and west must show as negative decimals, and a directivity of 0 is put in words
    // instead of as an angle.
    const Text omni = describe(*read(u"!3035.00S/11417.00WrPHG1010"_s).position);
    QVERIFY(omni.english.contains(u"(-30.58333, -114.28333)"_s));
    QVERIFY(omni.english.contains(u"power 1 W, height 10 ft (3 m), gain 1 dB, omnidirectional"_s));
    QVERIFY(omni.chinese.contains(u"全向"_s));
}

void TestAprsPosition::composes_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("phg");
    // An empty text in this column means that compose() must refuse the values.
    QTest::addColumn<QString>("text");

    QTest::newRow("factory") << 30.58333333 << 114.28333333 << u"/r"_s << u"1010"_s
                             << u"!3035.00N/11417.00ErPHG1010"_s;
    // The signs choose S and W, and the minutes are rounded to hundredths: 0.86867 * 60 = 52.1202
    // gives 52.12, and 0.20567 * 60 = 12.3402 gives 12.34.
    QTest::newRow("no PHG") << -33.86867 << -151.20567 << u"/>"_s << QString()
                            << u"!3352.12S/15112.34W>"_s;
    // 59.999' rounds up to the next degree rather than to 60.00'.
    QTest::newRow("rounds into the degree")
        << 10.9999999 << 9.9999999 << u"\\k"_s << QString() << u"!1100.00N\\01000.00Ek"_s;
    // The hemisphere follows the rounded value: a tiny negative angle that rounds to zero is
    // written N and E, not S and W.
    QTest::newRow("rounds to zero")
        << -0.0000001 << -0.0000001 << u"/>"_s << QString() << u"!0000.00N/00000.00E>"_s;
    QTest::newRow("latitude beyond") << 90.5 << 0.0 << u"/>"_s << QString() << QString();
    QTest::newRow("longitude beyond") << 0.0 << -180.01 << u"/>"_s << QString() << QString();
    // NaN compares false with both bounds, so a check asking merely whether the value is too small
    // or too large would let it through.
    QTest::newRow("not a number") << qQNaN() << 0.0 << u"/>"_s << QString() << QString();
    QTest::newRow("bad table") << 0.0 << 0.0 << u"x>"_s << QString() << QString();
    QTest::newRow("bad code") << 0.0 << 0.0 << u"/ "_s << QString() << QString();
    QTest::newRow("bad directivity") << 0.0 << 0.0 << u"/>"_s << u"1019"_s << QString();
}

void TestAprsPosition::composes()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, symbol);
    QFETCH(QString, phg);
    QFETCH(QString, text);

    // Without digits the optional stays empty, which asks for a text without PHG. That differs
    // from PHG0000.
    std::optional<Phg> digits;
    if (!phg.isEmpty())
        digits =
            Phg{phg[0].digitValue(), phg[1].digitValue(), phg[2].digitValue(), phg[3].digitValue()};
    QCOMPARE(compose(latitude, longitude, symbol[0], symbol[1], digits), text);
}

// Whatever a position in range becomes, it reads back as itself to the hundredth of a minute.
void TestAprsPosition::composedTextsReadBack()
{
    // The odd steps land on uneven minutes, so rounding is exercised in both directions. The grid
    // starts exactly on the bounds, -90 and -180, and has 25 latitudes by 33 longitudes.
    for (double latitude = -90.0; latitude <= 90.0; latitude += 7.3217) {
        for (double longitude = -180.0; longitude <= 180.0; longitude += 11.0713) {
            const QString text = compose(latitude, longitude, u'/', u'>', Phg{9, 9, 9, 8});
            // With PHG the length is fixed: 1 + 8 + 1 + 9 + 1 + 7 = 27.
            QCOMPARE(text.size(), 27);
            const Reading reading = read(text);
            QVERIFY2(reading.reads(), qPrintable(text + u": "_s + reading.problem.english));
            // Rounding to 0.01 minute errs by at most 0.005 minute, and 0.005/60 is 1/12000
            // degree. The 1e-9 leaves room for floating-point error at exactly half a step.
            QVERIFY(qAbs(reading.position->latitude() - latitude) <= 1.0 / 12000 + 1e-9);
            QVERIFY(qAbs(reading.position->longitude() - longitude) <= 1.0 / 12000 + 1e-9);
        }
    }
}

void TestAprsPosition::coordinates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");

    QTest::newRow("comma") << u"30.583333, 114.283333"_s << true << 30.583333 << 114.283333;
    // Blanks around the pair are ignored, and a blank alone may separate the numbers.
    QTest::newRow("blank") << u" -33.8687 151.2093 "_s << true << -33.8687 << 151.2093;
    QTest::newRow("comma no blank") << u"+1,-2"_s << true << 1.0 << -2.0;
    QTest::newRow("one number") << u"30.5"_s << false << 0.0 << 0.0;
    QTest::newRow("three numbers") << u"1, 2, 3"_s << false << 0.0 << 0.0;
    // The range check applies here as well: two well-formed numbers are not enough.
    QTest::newRow("latitude beyond") << u"91, 0"_s << false << 0.0 << 0.0;
    QTest::newRow("longitude beyond") << u"0, 180.5"_s << false << 0.0 << 0.0;
    QTest::newRow("words") << u"north, east"_s << false << 0.0 << 0.0;
}

void TestAprsPosition::coordinates()
{
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(double, latitude);
    QFETCH(double, longitude);

    const auto coordinates = readCoordinates(text);
    QCOMPARE(coordinates.has_value(), reads);
    if (coordinates) {
        // QCOMPARE on doubles allows a tiny relative difference, so the parsed value need not
        // match the literal bit for bit.
        QCOMPARE(coordinates->first, latitude);
        QCOMPARE(coordinates->second, longitude);
    }
}

QTEST_APPLESS_MAIN(TestAprsPosition)
#include "tst_aprsposition.moc"
