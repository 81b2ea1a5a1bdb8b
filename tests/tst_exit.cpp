// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways out, "Exit" and closing the window, end to end against the tracker simulator.
#include "ui/mainwindow.h"
#include "windowfixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The window's messages are two lines joined by this, one Chinese and one English. The tests build
// expected texts with it and also split on it to count lines.
const QString CrLf = QStringLiteral("\r\n");

enum class Way
{
    Button,
    CloseBox
};

// The callers check their results straight after this returns, so the question has to be asked and
// answered inside the call. That is why each of them sets up its QuestionAnswerer first.
void askToLeave(MainWindow &window, Way way)
{
    if (way == Way::Button)
        clickOn(window, "Command3");
    else
        window.close();
}

// The two texts differ only in "EXIT" against "Exit", so comparing the text exactly also shows
// which way out raised the question.
QString questionFor(Way way)
{
    return way == Way::Button ? QStringLiteral("是否退出(EXIT) ?")
                              : QStringLiteral("是否退出(Exit) ?");
}

} // namespace

// QVariant must know the type before addColumn and QFETCH can carry a Way. The macro specialises a
// Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Way)

class tst_Exit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void yesTellsTheTrackerTwice_data() { addWays(); }
    void yesTellsTheTrackerTwice();
    void noKeepsTheWindow_data();
    void noKeepsTheWindow();
    void portThatDoesNotOpen_data();
    void portThatDoesNotOpen();
    void duringTransfer_data();
    void duringTransfer();

private:
    static void addWays();
    void rememberPort(const QString &port);

    // Held by pointer so that init() can swap in a fresh directory; the swap deletes the old one
    // with its contents. m_settings points into it and has to be renewed together with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
};

// Qt Test runs this before every data row, so no row sees settings written by an earlier one. The
// "no settings" rows of portThatDoesNotOpen() depend on that.
void tst_Exit::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("DURUzuv.ini"));
    isolatePorts(m_settings);
}

// Each caller does this before it builds the MainWindow that is given the same settings path.
void tst_Exit::rememberPort(const QString &port)
{
    IniFile settings(m_settings);
    const QString section = QStringLiteral("DURUzuv");
    settings.write(section, QStringLiteral("par5"), port);
    settings.write(section, QStringLiteral("par0"), QStringLiteral("0"));
    settings.write(section, QStringLiteral("InBuff"), QStringLiteral("2048"));
    settings.write(section, QStringLiteral("OutBuff"), QStringLiteral("2048"));
}

void tst_Exit::addWays()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("Exit button") << Way::Button;
    QTest::newRow("close box") << Way::CloseBox;
}

void tst_Exit::yesTellsTheTrackerTwice()
{
    QFETCH(Way, way);
    Simulator sim;
    // The 3 here and the "COM3" remembered below have to agree, or the window would look for a
    // port the simulator does not serve.
    QVERIFY(sim.start(m_settings, 3));
    rememberPort(QStringLiteral("COM3"));
    MainWindow window(m_settings);
    window.show();
    // A spy counts only signals emitted after it is constructed, so it has to exist before the
    // window is asked to close.
    QSignalSpy ended(&window, &MainWindow::ended);
    QuestionAnswerer answerer(QMessageBox::Yes);

    askToLeave(window, way);

    QCOMPARE(answerer.asked, 1);
    QCOMPARE(answerer.text, questionFor(way));
    QCOMPARE(answerer.title, window.windowTitle());
    QVERIFY(answerer.noIsDefault);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window.isVisible());
    // Saying goodbye needs the port, but no open terminal may be left behind once the window is
    // gone.
    QCOMPARE(openHere(sim.terminal()), 0);

    sim.settle();
    QCOMPARE(sim.received(), QByteArray("@EXIT@EXIT"));
    // "@EXIT" is five bytes long, so byte 4 ends the first one and byte 5 starts the second. Their
    // difference is the gap between the two goodbyes, without the time spent sending either.
    QVERIFY(Simulator::showsPause(sim.arrival(5) - sim.arrival(4), 200));
}

// Escape has to end exactly as No does, so both answers go through the same checks for both ways
// out.
void tst_Exit::noKeepsTheWindow_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Exit button, No") << Way::Button << QMessageBox::No;
    QTest::newRow("close box, No") << Way::CloseBox << QMessageBox::No;
    QTest::newRow("Exit button, Escape") << Way::Button << QMessageBox::Escape;
    QTest::newRow("close box, Escape") << Way::CloseBox << QMessageBox::Escape;
}

// Nothing is sent, and the display shows what it showed before the question: the port opened
// for the exit was closed again unused.
void tst_Exit::noKeepsTheWindow()
{
    QFETCH(Way, way);
    QFETCH(QMessageBox::StandardButton, answer);
    Simulator sim;
    QVERIFY(sim.start(m_settings, 3));
    rememberPort(QStringLiteral("COM3"));
    MainWindow window(m_settings);
    window.show();
    // This puts a known text on the display, the one compared at the end, so a message left over
    // from the exit attempt would show up.
    clickOn(window, "Command0");
    QSignalSpy ended(&window, &MainWindow::ended);
    QuestionAnswerer answerer(answer);

    // Asking twice shows that a refusal leaves the window able to ask again; hence the count of 2
    // below.
    askToLeave(window, way);
    askToLeave(window, way);

    QCOMPARE(answerer.asked, 2);
    QCOMPARE(answerer.text, questionFor(way));
    QCOMPARE(ended.count(), 0);
    QVERIFY(window.isVisible());
    QCOMPARE(openHere(sim.terminal()), 0);
    QCOMPARE(window.status(), QStringLiteral("默认读取成功！！！") + CrLf +
                                  QStringLiteral("Default Load Successed"));
    sim.settle();
    QCOMPARE(sim.received(), QByteArray());
}

void tst_Exit::portThatDoesNotOpen_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("rememberedPort"); // empty: no settings for START at all

    QTest::newRow("no settings, Exit button") << Way::Button << QString();
    QTest::newRow("no settings, close box") << Way::CloseBox << QString();
    QTest::newRow("missing device, Exit button") << Way::Button << QStringLiteral("COM5");
}

void tst_Exit::portThatDoesNotOpen()
{
    QFETCH(Way, way);
    QFETCH(QString, rememberedPort);
    // With an empty port nothing is written at all, which keeps "never configured" apart from
    // "configured with a port that fails".
    if (!rememberedPort.isEmpty())
        rememberPort(rememberedPort);
    MainWindow window(m_settings);
    window.show();
    QSignalSpy ended(&window, &MainWindow::ended);
    QuestionAnswerer answerer(QMessageBox::Yes);

    askToLeave(window, way);

    // The user is asked all the same and gets out; the display said why the port did not open.
    QCOMPARE(answerer.asked, 1);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window.isVisible());
    // Two parts mean a single line break, so the failure message stands on the display once and
    // alone.
    QCOMPARE(window.status().split(CrLf).size(), 2);
    QVERIFY2(window.status().contains(QStringLiteral("cannot be opened")),
             qPrintable(window.status()));
    // On a first run nothing was ever chosen; the message says so rather than blaming the file.
    if (rememberedPort.isEmpty())
        QVERIFY2(window.status().contains(QStringLiteral("no port has been chosen yet")),
                 qPrintable(window.status()));
}

// The read row leaves at attempt 2 of 20, so two "@SETUP" go out before the goodbyes;
// "--never-answer" keeps the attempts going that far. The write row leaves at the first progress
// text, when "@01NOCALL9" is the one item sent.
void tst_Exit::duringTransfer_data()
{
    QTest::addColumn<QByteArray>("transfer"); // the button that starts it
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("leaveWhen");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("read") << QByteArray("Command1") << QStringList{"--never-answer"}
                          << QStringLiteral("请立刻重新启动设备！------连接第2/20次......") + CrLf +
                                 QStringLiteral(
                                     "Please restart Norvo......Connection 2/20Times......")
                          << QByteArray("@SETUP@SETUP@EXIT@EXIT");
    QTest::newRow("write") << QByteArray("Command2") << QStringList{}
                           << QStringLiteral("正在写入......") + CrLf +
                                  QStringLiteral("Writing ...... ")
                           << QByteArray("@01NOCALL9@EXIT@EXIT");
}

void tst_Exit::duringTransfer()
{
    QFETCH(QByteArray, transfer);
    QFETCH(QStringList, options);
    QFETCH(QString, leaveWhen);
    QFETCH(QByteArray, sent);

    Simulator sim;
    QVERIFY(sim.start(m_settings, 3, options));
    MainWindow window(m_settings);
    window.show();
    // The port is chosen in the window here instead of through rememberPort(), and the transfer
    // uses it.
    child<QComboBox>(window, "CmbCommPort")->setEditText(QStringLiteral("COM3"));
    clickOn(window, "Command0");
    QSignalSpy ended(&window, &MainWindow::ended);
    QuestionAnswerer answerer(QMessageBox::Yes);
    // The transfer holds the port open; the exit says goodbye on it.
    When leaver([&] { return window.status() == leaveWhen; }, [&] { clickOn(window, "Command3"); });

    // The exit click happens while this click is still being handled, since everything below is
    // checked as soon as it returns. The leaver and the answerer must therefore be in place
    // beforehand.
    clickOn(window, transfer.constData());

    // Checked first: if the awaited status text never appeared, the later failures would say
    // little about the exit itself.
    QVERIFY(leaver.done);
    QCOMPARE(answerer.asked, 1);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window.isVisible());
    QCOMPARE(openHere(sim.terminal()), 0);
    // The wait gives an interrupted transfer time to send a further attempt or field. Any such
    // bytes would follow the goodbyes and break the comparison below.
    QTest::qWait(600);
    sim.settle();
    QCOMPARE(sim.received(), sent);
}

// The tests show real widgets, so this macro is needed to create a QApplication. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_Exit)
#include "tst_exit.moc"
