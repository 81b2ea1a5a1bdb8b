// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path: bytes as the serial control hands them over, in events, into the fields.
#include "fakefields.h"
#include "link/lineassembly.h"
#include "session/receivepath.h"

#include <QtTest>

using Events = QList<QByteArray>;

// Every test function builds its own FakeFields and ReceivePath, so line buffer, flags and line
// count start fresh for each data row. Bytes go in through OnSerialEvent; results are read back
// from the path's accessors and from the fields it wrote to.
class tst_ReceivePath : public QObject
{
    Q_OBJECT

private slots:
    void assembly_data();
    void assembly();
    void lineShowsAsItComes();
    void eventsGiveTheFieldsOfByteByByte_data();
    void eventsGiveTheFieldsOfByteByByte();
    void reportLinesAreCounted();
};

void tst_ReceivePath::assembly_data()
{
    QTest::addColumn<Events>("events"); // each taken on its own
    QTest::addColumn<QString>("lineBuffer");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("ack");

    // Has to stay longer than LineAssembly::MaxLineLength, or the two rows that use it would no
    // longer reach the bound.
    const QByteArray long3000(3000, 'A');
    QTest::newRow("a line split over three events")
        << Events{"01 BG", "7XY", "Z;"} << "01 BG7XYZ;" << false << false;
    QTest::newRow("SE split over two events") << Events{"S", "ETUP"} << "SETUP" << true << false;
    // The CR is dropped, so the buffer grows to XYSETUP. SE is then not at the start of the line
    // and connected stays false.
    QTest::newRow("CR alone does not end a line")
        << Events{"XY\r", "SETUP\r\n"} << "" << false << false;
    QTest::newRow("LF alone ends a line") << Events{"XY\n", "SE"} << "SE" << true << false;
    QTest::newRow("OK then CR LF") << Events{"OK\r\n"} << "" << false << true;
    // OK empties the buffer at once, which puts the following SE at the start of a line. The flags
    // are read after the last byte, so ack must also survive the SE.
    QTest::newRow("OK in mid-line starts a new line") << Events{"OKSE"} << "SE" << true << true;
    QTest::newRow("lower case and mixed case set nothing")
        << Events{"se\r\n", "ok\r\n", "Se\r\n", "oK"} << "oK" << false << false;
    QTest::newRow("an empty line") << Events{"\n"} << "" << false << false;
    // The t is no hex digit, so it ends the \xe9 escape and stands as a character of its own.
    QTest::newRow("bytes above 127, one character each")
        << Events{"10 \xe9t\xff"} << QStringLiteral("10 \u00e9t\u00ff") << false << false;
    QTest::newRow("a line stops growing at its bound")
        << Events{long3000} << QString(LineAssembly::MaxLineLength, u'A') << false << false;
    QTest::newRow("the line after an overlong one")
        << Events{long3000, "\nSE"} << "SE" << true << false;
}

void tst_ReceivePath::assembly()
{
    QFETCH(Events, events);
    QFETCH(QString, lineBuffer);
    QFETCH(bool, connected);
    QFETCH(bool, ack);

    FakeFields fields;
    ReceivePath path;
    for (const QByteArray &event : events)
        path.OnSerialEvent(event, fields);

    QCOMPARE(path.lineBuffer(), lineBuffer);
    QCOMPARE(path.connected(), connected);
    QCOMPARE(path.acknowledged(), ack);
}

void tst_ReceivePath::lineShowsAsItComes()
{
    FakeFields fields;
    ReceivePath path;
    path.OnSerialEvent("10 Hel", fields);
    QCOMPARE(fields.text(Field::CommentText), QStringLiteral("Hel"));
    // The CR ends the event but must not show up in the comment.
    path.OnSerialEvent("lo there\r", fields);
    QCOMPARE(fields.text(Field::CommentText), QStringLiteral("Hello there"));
    path.OnSerialEvent("\n16 144.8", fields);
    QCOMPARE(fields.text(Field::Frequency), QStringLiteral("144.8"));
    QCOMPARE(fields.text(Field::CommentText), QStringLiteral("Hello there"));
}

// Within an event a line is decoded only where it can matter; the fields must come out as if it
// had been decoded after every byte, however the bytes are cut into events.
void tst_ReceivePath::eventsGiveTheFieldsOfByteByByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cut"); // bytes per event

    const QByteArray report = "00 NORVO SIM 1.0\r\n01 BG7XYZ;\r\n07 4\r\n"
                              "15 1!3035.00N/11417.00ErPHG1010\r\n13 0\r\n"
                              "10 Comment\r\n16 438.5000\r\n";
    QTest::newRow("a report in one event") << report << int(report.size());
    QTest::newRow("a report in events of 5") << report << 5;
    // Both lines fit in one event of 64. Decoding just the last line would skip the switch to off,
    // which the virtual GPS rule reacts to.
    QTest::newRow("virtual GPS switched off, then on, in one event")
        << QByteArray("15 0!1\r\n15 1!2\r\n") << 64;
    // The bound is reached in the middle of the event; the line is decoded as it stood there.
    QTest::newRow("a comment beyond the bound in one event")
        << QByteArray("10 ") + QByteArray(1100, 'x') + "\r\n01 AB" << 4096;
    // 1103 bytes make one event of 1000 and one of 103.
    QTest::newRow("a comment beyond the bound, the bound mid-event")
        << QByteArray("10 ") + QByteArray(1100, 'y') << 1000;
}

void tst_ReceivePath::eventsGiveTheFieldsOfByteByByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, cut);

    // The reference: one event per byte, so the path has no chance to skip a decoding.
    FakeFields byByte;
    byByte.followVirtualGpsRule();
    ReceivePath one;
    for (char byte : bytes)
        one.OnSerialEvent(QByteArray(1, byte), byByte);

    FakeFields inEvents;
    inEvents.followVirtualGpsRule();
    ReceivePath other;
    // The cut must be above zero or the loop would not end. mid() stops at the end of the data, so
    // the last event may be shorter.
    for (qsizetype at = 0; at < bytes.size(); at += cut)
        other.OnSerialEvent(bytes.mid(at, cut), inEvents);

    QCOMPARE(snapshot(inEvents, true), snapshot(byByte, true));
    QCOMPARE(other.lineBuffer(), one.lineBuffer());
}

void tst_ReceivePath::reportLinesAreCounted()
{
    FakeFields fields;
    ReceivePath path;
    path.OnSerialEvent("SETUP\r\n01 AB", fields);
    QCOMPARE(path.reportLines(), 0);
    // The C; completes the 01 line begun in the event before, which counts as one. The 17 line,
    // ended by LF alone, makes two.
    path.OnSerialEvent("C;\r\n11 x\r\n18 y\r\n17 1\n", fields);
    // Only the field codes of the report count; 11 and 18 are none.
    QCOMPARE(path.reportLines(), 2);
}

QTEST_GUILESS_MAIN(tst_ReceivePath)
#include "tst_receivepath.moc"
