// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/lineassembly.h"

#include <QTest>

using LineAssembly::Reply;

// Feeds bytes the way the receive path does: one byte, then the reply test.
struct Feed
{
    // The unfinished line is kept between chunks, so a line may arrive in several pieces.
    QString line;
    // Both flags are only ever set, so they tell that a reply was seen at some point, not when or
    // how often.
    bool setup = false;
    bool ack = false;

    Feed &operator<<(const QByteArray &bytes)
    {
        for (const char b : bytes) {
            LineAssembly::appendByte(line, b);
            // The test comes after every byte and may change the line. That is how "OK01N0" ends
            // as "01N0": the line is emptied at 'K', before the '0' arrives.
            switch (LineAssembly::takeReply(line)) {
            case Reply::SetupMode:
                setup = true;
                break;
            case Reply::Ack:
                ack = true;
                break;
            case Reply::None:
                break;
            }
        }
        return *this;
    }
};

class TestLineAssembly : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("setup");
        QTest::addColumn<bool>("ack");

        QTest::newRow("split over chunks")
            << QByteArrayList{"01N0", "CAL", "L"} << "01N0CALL" << false << false;
        QTest::newRow("CR LF ends a line")
            << QByteArrayList{"01A\r\n02B"} << "02B" << false << false;
        QTest::newRow("LF alone ends a line")
            << QByteArrayList{"01A\n02B"} << "02B" << false << false;
        // A CR is dropped without ending the line, so the text on both sides of it joins up.
        QTest::newRow("CR alone does not")
            << QByteArrayList{"01A\r02B"} << "01A02B" << false << false;
        QTest::newRow("empty line") << QByteArrayList{"\n"} << "" << false << false;
        QTest::newRow("SE kept and assembled")
            << QByteArrayList{"S", "ETUP MODE\r"} << "SETUP MODE" << true << false;
        // The CR and LF that follow find an already emptied line and leave it empty.
        QTest::newRow("OK emptied at once") << QByteArrayList{"OK\r\n"} << "" << false << true;
        QTest::newRow("OK mid-stream starts a new line")
            << QByteArrayList{"OK01N0"} << "01N0" << false << true;
        QTest::newRow("lower-case se") << QByteArrayList{"se"} << "se" << false << false;
        QTest::newRow("lower-case ok") << QByteArrayList{"ok"} << "ok" << false << false;
        QTest::newRow("Se") << QByteArrayList{"Se"} << "Se" << false << false;
        QTest::newRow("Ok") << QByteArrayList{"Ok"} << "Ok" << false << false;
        QTest::newRow("SE not at the start") << QByteArrayList{"xSE"} << "xSE" << false << false;
        // Each byte becomes the character with the same number, so B0 gives U+00B0, whatever the
        // system's encoding.
        QTest::newRow("bytes above 127 as Latin-1")
            << QByteArrayList{"16\xb0\xff"} << QString::fromLatin1("16\xb0\xff") << false << false;
        // The length 3 is given because a plain C string would end at the NUL and lose the 'b'.
        QTest::newRow("NUL is a character") << QByteArrayList{QByteArray("a\0b", 3)}
                                            << QString::fromLatin1("a\0b", 3) << false << false;
    }
    void lines()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QString, line);
        QFETCH(bool, setup);
        QFETCH(bool, ack);
        // Each row starts with an empty line and both flags clear.
        Feed feed;
        for (const QByteArray &chunk : chunks)
            feed << chunk;
        QCOMPARE(feed.line, line);
        QCOMPARE(feed.setup, setup);
        QCOMPARE(feed.ack, ack);
    }

    void longLineStopsGrowingUntilItsLineFeed()
    {
        Feed feed;
        // Two places are left: 'a' and 'b' fill them, 'c' and 'd' are dropped, and the line ends
        // in "xab".
        feed << QByteArray(LineAssembly::MaxLineLength - 2, 'x') << "abcd";
        QCOMPARE(feed.line.size(), LineAssembly::MaxLineLength);
        QVERIFY(feed.line.endsWith("xab"));
        // The LF must end even a full line. Only then does "OK" stand at the start of a line,
        // where it is recognised and emptied.
        feed << "\r\nOK";
        QVERIFY(feed.ack);
        QCOMPARE(feed.line, QString());
    }
};

QTEST_GUILESS_MAIN(TestLineAssembly)
#include "tst_lineassembly.moc"
