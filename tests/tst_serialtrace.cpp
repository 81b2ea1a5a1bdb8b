// SPDX-License-Identifier: GPL-3.0-or-later
// The serial trace: what it records of a real port on a pseudo-terminal, in which form, within
// which bound, and that a write goes out with the same bytes and pauses whether it is traced or
// not.
#include "config/defaults.h"
#include "config/fieldvalues.h"
#include "config/writegroups.h"
#include "link/serialcontrol.h"
#include "link/serialtrace.h"
#include "link/timedwait.h"
#include "ptypair.h"
#include "simfixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The lines after the header, without their time.
QStringList events(const SerialTrace &trace)
{
    QStringList lines = QString::fromUtf8(trace.text()).split(u'\n', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString &line : lines) {
        if (!line.startsWith(u'#'))
            out << line.mid(10);
    }
    return out;
}

qint64 timeOf(const QString &line)
{
    return line.left(9).trimmed().toLongLong();
}

class PortSink : public WriteSink
{
public:
    explicit PortSink(SerialControl &port) : m_port(port) {}
    bool send(const QString &text) override { return m_port.send(text); }
    bool pause(int ms) override
    {
        waitMs(ms, [] { return false; });
        return true;
    }

private:
    SerialControl &m_port;
};

} // namespace

class TestSerialTrace : public QObject
{
    Q_OBJECT

private slots:
    void escapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::newRow("command") << QByteArray("@SETUP") << u"@SETUP"_s << u"40 53 45 54 55 50"_s;
        QTest::newRow("free text end")
            << QByteArray("@09NORVO\0\r\n", 11) << u"@09NORVO\\x00\\r\\n"_s
            << u"40 30 39 4e 4f 52 56 4f 00 0d 0a"_s;
        QTest::newRow("quote, backslash, tab")
            << QByteArray("\"\\\t") << u"\\\"\\\\\\t"_s << u"22 5c 09"_s;
        QTest::newRow("beyond ASCII")
            << QByteArray("\x7f\x80\xff") << u"\\x7f\\x80\\xff"_s << u"7f 80 ff"_s;
        QTest::newRow("offset character")
            << QByteArray("@141!}") << u"@141!}"_s << u"40 31 34 31 21 7d"_s;
    }
    void escapes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QCOMPARE(SerialTrace::escaped(bytes), text);
        QCOMPARE(SerialTrace::hex(bytes), hex);
    }

    // Open with its line settings, each send and each received chunk, bytes thrown away, close:
    // in order, each once, timed from the open.
    void conversation()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialTrace trace;
        SerialControl port;
        port.setDeviceResolver([&](int) { return pty.path(); });
        port.setCommPort(3);
        port.setTrace(&trace);
        QVERIFY(port.open());
        connect(&port, &SerialControl::commEvent, this, [&] { port.takeInput(); });

        QVERIFY(port.send(u"@SETUP"_s));
        QCOMPARE(pty.read(6), QByteArray("@SETUP"));
        QVERIFY(pty.write("SETUP\r\n"));
        QTRY_COMPARE(events(trace).size(), 3);
        waitMs(50, [] { return false; });
        QVERIFY(port.send(QString::fromLatin1(QByteArray("@09A\0\r\n", 7))));
        port.close();
        port.close(); // a second close is no event

        const QStringList lines = events(trace);
        const QString label = u"COM3 (%1)"_s.arg(pty.path());
        QCOMPARE(lines.size(), 5);
        QVERIFY2(QRegularExpression(
                     u"^open    \\Q%1\\E 9600,n,8,1, flow control none, at "
                     u"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} UTC$"_s.arg(label))
                     .match(lines[0])
                     .hasMatch(),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1], u"send    \"@SETUP\" [40 53 45 54 55 50]"_s);
        QCOMPARE(lines[2], u"recv    \"SETUP\\r\\n\" [53 45 54 55 50 0d 0a]"_s);
        QCOMPARE(lines[3], u"send    \"@09A\\x00\\r\\n\" [40 30 39 41 00 0d 0a]"_s);
        QCOMPARE(lines[4], u"close   "_s + label);

        QStringList timed = QString::fromUtf8(trace.text()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(timed[0].startsWith(u"# Norvo CONFIG serial trace"_s));
        // The header's other lines, the system among them, are no events.
        QCOMPARE(timed[1], u"# system: "_s + QSysInfo::prettyProductName());
        timed.removeAt(1);
        QCOMPARE(timeOf(timed[1]), 0);
        // The second send came after the 50 ms wait; the times count from the open.
        QVERIFY(timeOf(timed[4]) >= timeOf(timed[3]) + 50);
        QVERIFY(timeOf(timed[3]) >= timeOf(timed[2]));
    }

    void droppedInput()
    {
        PtyPair pty;
        SerialTrace trace;
        SerialControl port;
        port.setDeviceResolver([&](int) { return pty.path(); });
        port.setTrace(&trace);
        QVERIFY(port.open());
        QVERIFY(pty.write("OK\n"));
        QSignalSpy data(&port, &SerialControl::commEvent);
        QVERIFY(data.wait(2000));
        port.clearInput();
        QCOMPARE(events(trace).at(1), u"drop    \"OK\\n\" [4f 4b 0a]"_s);
    }

    // A port that does not open says why, at the time of its try; one that fails while open
    // says so and closes.
    void failures()
    {
        SerialTrace trace;
        SerialControl port;
        port.setDeviceResolver([](int) { return u"/nonexistent/norvo-tty"_s; });
        port.setTrace(&trace);
        QVERIFY(!port.open());
        QCOMPARE(events(trace),
                 QStringList{u"fail    COM1 (/nonexistent/norvo-tty): no such device"_s});
        QVERIFY(!port.send(u"@EXIT"_s)); // a closed port sends nothing and records nothing
        QCOMPARE(events(trace).size(), 1);

        PtyPair pty;
        port.setDeviceResolver([&](int) { return pty.path(); });
        QVERIFY(port.open());
        QVERIFY(!port.send(u"@10\u4e2d"_s));
        QSignalSpy failed(&port, &SerialControl::failed);
        pty.closeFarEnd();
        QVERIFY(failed.wait(2000));
        const QStringList lines = events(trace);
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[1].startsWith(u"open    COM1"_s));
        QVERIFY2(lines[2].startsWith(u"fail    not sent: \"@10"_s), qPrintable(lines[2]));
        QVERIFY2(lines[3].startsWith(u"fail    COM1 (%1) failed while open"_s.arg(pty.path())),
                 qPrintable(lines[3]));
        QCOMPARE(lines[4], u"close   COM1 (%1)"_s.arg(pty.path()));
    }

    // Memory keeps the newest lines and says how many older ones went; a file keeps them all,
    // each written as it is made.
    void bounds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"trace.txt"_s);
        SerialTrace trace(1024);
        QString error;
        trace.setOrigin(u"Norvo CONFIG 9.9"_s, u"norvo-cli read --trace trace.txt"_s);
        QVERIFY(trace.writeTo(path, &error));
        for (int i = 0; i < 99; ++i)
            trace.received(QByteArray::number(i).rightJustified(20, 'x'));
        trace.note(u"tracker 2"_s);

        const QByteArray kept = trace.text();
        QVERIFY(kept.size() < 1024 + 200);
        QVERIFY(kept.contains("xxx98\""));
        QVERIFY(kept.endsWith(" note    tracker 2\n"));
        QVERIFY(!kept.contains("xxx0\""));
        const QRegularExpression note(u"\n# (\\d+) earlier lines no longer kept"_s);
        const auto match = note.match(QString::fromUtf8(kept));
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(1).toInt() + events(trace).size(), 100);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        // The header: what the trace is, what made it, the system; then every event.
        const QList<QByteArray> lines = all.split('\n');
        QCOMPARE(lines.value(1), QByteArray("# Norvo CONFIG 9.9, run as: norvo-cli read --trace "
                                            "trace.txt"));
        QCOMPARE(lines.value(2), "# system: " + QSysInfo::prettyProductName().toUtf8());
        QVERIFY(kept.startsWith(lines.mid(0, 3).join('\n')));
        QCOMPARE(all.count('\n'), 103);
        QVERIFY(all.contains("xxx0\"") && all.contains("xxx98\""));

        QVERIFY(trace.save(dir.filePath(u"saved.txt"_s), &error));
        QFile saved(dir.filePath(u"saved.txt"_s));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), kept);
        QVERIFY(!trace.save(dir.filePath(u"missing/saved.txt"_s), &error));
        QVERIFY(!error.isEmpty());
    }

    // The whole write, every group with its pauses, through a traced and an untraced port: the
    // tracker gets the same bytes with the same pauses, and the trace holds every one of them.
    void traceChangesNothingOnTheWire()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(u"DURUzuv.ini"_s);
        isolatePorts(settings);
        FieldValues fields;
        loadFactoryDefaults(fields);
        fields.setCheckState(Field::VirtualGps, 1);

        QList<QList<Simulator::Chunk>> runs;
        SerialTrace trace;
        for (const bool traced : {false, true}) {
            Simulator sim;
            QVERIFY(sim.start(settings, 3));
            SerialControl port;
            port.setDeviceResolver([&](int) { return sim.terminal(); });
            if (traced)
                port.setTrace(&trace);
            QVERIFY(port.open());
            PortSink sink(port);
            QCOMPARE(runWrite(fields, sink).end, WriteOutcome::End::Complete);
            port.close();
            sim.settle();
            runs << sim.log();
        }

        QByteArray untraced;
        QByteArray traced;
        for (const auto &chunk : runs[0])
            untraced += chunk.bytes;
        for (const auto &chunk : runs[1])
            traced += chunk.bytes;
        QCOMPARE(traced, untraced);

        // Each send's bytes are a line of the trace, and each line's time shows the pause before
        // it, as the tracker saw it.
        QByteArray fromTrace;
        const QStringList lines = QString::fromUtf8(trace.text()).split(u'\n', Qt::SkipEmptyParts);
        QList<qint64> sendTimes;
        for (const QString &line : lines) {
            if (line.mid(10, 4) != u"send")
                continue;
            const QString hex = line.section(u'[', -1).chopped(1);
            fromTrace += QByteArray::fromHex(hex.toLatin1());
            sendTimes << timeOf(line);
        }
        QCOMPARE(fromTrace, untraced);
        QCOMPARE(sendTimes.size(), 17);

        // Both runs show every pause of the write between the sends' arrivals: the pause after
        // each send is the time the trace puts between it and the next one, rounded down to the
        // write's own figure.
        const QList<int> pausesMs{100, 100, 20, 200, 20, 200, 50,  20,
                                  300, 300, 20, 20,  30, 10,  620, 50};
        for (const auto &log : runs) {
            QByteArray all;
            QList<qint64> arrival; // of each byte
            for (const auto &chunk : log) {
                all += chunk.bytes;
                for (qsizetype i = 0; i < chunk.bytes.size(); ++i)
                    arrival << chunk.us;
            }
            qsizetype at = 0;
            QList<qsizetype> ends;
            for (const QString &line : lines) {
                if (line.mid(10, 4) == u"send") {
                    at += QByteArray::fromHex(line.section(u'[', -1).chopped(1).toLatin1()).size();
                    ends << at;
                }
            }
            Simulator::PauseCheck pauses;
            for (int i = 0; i + 1 < ends.size(); ++i) {
                const qint64 gapUs = arrival[ends[i]] - arrival[ends[i] - 1];
                QVERIFY2(pauses.shows(gapUs, pausesMs[i]),
                         qPrintable(u"send %1: %2 us, wanted %3 ms"_s.arg(i + 1).arg(gapUs).arg(
                             pausesMs[i])));
                QVERIFY(sendTimes[i + 1] - sendTimes[i] >= pausesMs[i]);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSerialTrace)
#include "tst_serialtrace.moc"
