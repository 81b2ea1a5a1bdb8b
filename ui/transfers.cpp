// The command sequences that talk to the tracker: the settings file, START, the start-up port
// scan, the receive path, read, write and the two exit paths.
#include "config/reportdecoding.h"
#include "config/writegroups.h"
#include "link/inifile.h"
#include "link/lineassembly.h"
#include "link/portdescription.h"
#include "link/portnames.h"
#include "link/timedwait.h"
#include "ui/mainwindow.h"
#include "ui/windowfields.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <utility>

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Section = QStringLiteral("DURUzuv");
const QString LineSettings = QStringLiteral("9600,n,8,1");
constexpr int ScannedPorts = 16;
constexpr int SetupTries = 20;

// Holds a value for the length of a scope and gives the old one back on every way out, so a
// sequence that runs nested inside another one's wait hands the outer one its state back.
template <typename T> class Scoped
{
public:
    Scoped(T &target, T value) : m_target(target), m_saved(std::exchange(target, value)) {}
    ~Scoped() { m_target = m_saved; }
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;

private:
    T &m_target;
    T m_saved;
};

// The decoding runs on the line as it grows, and nothing can look at the window between two bytes
// of one event. Every step of the decoding reads a fixed character of the line or sets a field
// from a stretch of it, so decoding a longer prefix redoes all that a shorter one did, with one
// exception: a two-character prefix (the third character is never examined and every value
// starts at the fourth) can flip a check box before the line says its state, and the virtual-GPS
// box's rule must run as often as the box changes. So within an event a line is decoded for its
// check boxes at its second character, and in full where it stands at the event's end or before
// its line end. Decoding the same line again after its CR, or the empty line after its LF,
// changes nothing. The window's text boxes lay out their text on every change, so this spares a
// report a layout per byte.
constexpr int CodeLength = 2;

// The fields as a two-character prefix may change them for good: check states only. The texts
// and enabled states it would set are set again from the longer line.
class CheckStatesOnly : public FieldAccess
{
public:
    explicit CheckStatesOnly(FieldAccess &fields) : m_fields(fields) {}
    QString text(Field field) const override { return m_fields.text(field); }
    void setText(Field, const QString &) override {}
    int checkState(Field field) const override { return m_fields.checkState(field); }
    void setCheckState(Field field, int state) override { m_fields.setCheckState(field, state); }
    bool isOptionSelected(int index) const override { return m_fields.isOptionSelected(index); }
    void setOptionSelected(int, bool) override {}
    bool isEnabled(Field field) const override { return m_fields.isEnabled(field); }
    void setEnabled(Field, bool) override {}

private:
    FieldAccess &m_fields;
};

// A complete line whose first two characters are one of the report's field codes.
bool isReportLine(const QString &line)
{
    if (line.size() < 2)
        return false;
    const char16_t tens = line[0].unicode();
    const char16_t units = line[1].unicode();
    if (tens < u'0' || tens > u'9' || units < u'0' || units > u'9')
        return false;
    const int code = (tens - u'0') * 10 + (units - u'0');
    return code <= 17 && code != 11;
}

QString deviceText(const QString &device, bool chinese)
{
    if (!device.isEmpty())
        return device;
    return chinese ? QStringLiteral("无设备") : QStringLiteral("no device");
}

struct Reason
{
    QString chinese;
    QString english;
};

Reason reasonFor(SerialControl::Error error, const QString &detail)
{
    switch (error) {
    case SerialControl::Error::NoPortNumber:
        return {QStringLiteral("端口名无效"), QStringLiteral("the port name has no port number")};
    case SerialControl::Error::NoSuchDevice:
        return {QStringLiteral("设备不存在"), QStringLiteral("no such device")};
    case SerialControl::Error::Busy:
        return {QStringLiteral("已被其他程序占用"),
                QStringLiteral("it is in use by another program")};
    case SerialControl::Error::PermissionDenied:
        return {QStringLiteral("没有权限（请运行 sudo usermod -aG dialout $USER，然后重新登录）"),
                QStringLiteral("permission denied (run sudo usermod -aG dialout $USER, then log "
                               "in again)")};
    case SerialControl::Error::Gone:
        return {QStringLiteral("设备已断开"), QStringLiteral("the device has gone")};
    case SerialControl::Error::BadSettings:
        return {QStringLiteral("串口参数无效"), QStringLiteral("the port refuses its settings")};
    case SerialControl::Error::None:
    case SerialControl::Error::Other:
        break;
    }
    return {QStringLiteral("错误：") + detail, detail};
}

// The send and the pause of a write: straight to the serial control and the timed wait.
class PortSink : public WriteSink
{
public:
    explicit PortSink(MainWindow &window) : m_window(window) {}
    void send(const QString &text) override { m_window.MSComm1.send(text); }
    void pause(int ms) override { m_window.WaitMs(ms); }

private:
    MainWindow &m_window;
};

QString progressMessage(int attempt)
{
    const QString n = QString::number(attempt);
    return QStringLiteral("请立刻重新启动设备！------连接第") + n + QStringLiteral("/20次......") +
           CrLf + QStringLiteral("Please restart Norvo......Connection ") + n +
           QStringLiteral("/20Times......");
}

const QString TransferRunning = QStringLiteral("正在读写设备，请稍候！") + CrLf +
                                QStringLiteral("A read or write is running, please wait !");

} // namespace

QString MainWindow::ReadINI(const QString &section, const QString &keyName,
                            const QString &fileName) const
{
    return IniFile(fileName).read(section, keyName);
}

void MainWindow::WriteINI(const QString &section, const QString &keyName, const QString &newString,
                          const QString &fileName)
{
    // A file that cannot be written shows up at START, which then reads what the file held.
    IniFile(fileName).write(section, keyName, newString);
}

void MainWindow::WriteCommSet(const QString &portNo, const QString &baudRate,
                              const QString &stopBits, const QString &parity,
                              const QString &dataBits, const QString &flowControl,
                              const QString &inBuff, const QString &outBuff)
{
    WriteINI(Section, QStringLiteral("par5"), portNo, m_settingsPath);
    WriteINI(Section, QStringLiteral("par4"), baudRate, m_settingsPath);
    WriteINI(Section, QStringLiteral("par1"), stopBits, m_settingsPath);
    WriteINI(Section, QStringLiteral("par3"), parity, m_settingsPath);
    WriteINI(Section, QStringLiteral("par2"), dataBits, m_settingsPath);
    WriteINI(Section, QStringLiteral("par0"), flowControl, m_settingsPath);
    WriteINI(Section, QStringLiteral("InBuff"), inBuff, m_settingsPath);
    WriteINI(Section, QStringLiteral("OutBuff"), outBuff, m_settingsPath);
}

bool MainWindow::START()
{
    MSComm1.setSettings(LineSettings);

    const QString portName = ReadINI(Section, QStringLiteral("par5"), m_settingsPath);
    const auto number = PortNames::number(portName);
    const IniFile settings(m_settingsPath);
    const QString device = number ? PortNames::device(*number, &settings) : QString();
    const auto badValue = [&](const QString &key) {
        showPortProblem(portName, device,
                        QStringLiteral("设置文件中的") + key + QStringLiteral("不是有效的数字"),
                        QStringLiteral("the settings file's ") + key +
                            QStringLiteral(" is not a usable number"));
        return false;
    };

    bool ok = false;
    const int flowControl = ReadINI(Section, QStringLiteral("par0"), m_settingsPath).toInt(&ok);
    if (!ok)
        return badValue(QStringLiteral("par0"));
    MSComm1.setHandshaking(flowControl);

    if (!number) {
        showPortProblem(portName, {}, QStringLiteral("端口名无效"),
                        QStringLiteral("the port name has no port number"));
        return false;
    }
    MSComm1.setCommPort(*number);

    // The serial control raises its data event for every arrival and hands over raw bytes, so
    // the receive threshold of 1 and the binary input mode need no setting here.
    const short inBuff = ReadINI(Section, QStringLiteral("InBuff"), m_settingsPath).toShort(&ok);
    if (!ok || inBuff < 0)
        return badValue(QStringLiteral("InBuff"));
    MSComm1.setInBufferSize(inBuff);
    const short outBuff = ReadINI(Section, QStringLiteral("OutBuff"), m_settingsPath).toShort(&ok);
    if (!ok || outBuff < 0)
        return badValue(QStringLiteral("OutBuff"));
    MSComm1.setOutBufferSize(outBuff);

    if (!MSComm1.open()) {
        showOpenFailure(portName);
        return false;
    }

    const QString shown = ReadINI(Section, QStringLiteral("par5"), m_settingsPath);
    setStatus(QStringLiteral("串口") + shown + QStringLiteral("已经打开,正在连接......") + CrLf +
              QStringLiteral("ComPort") + shown + QStringLiteral(" is Open , Connecting....."));
    WaitMs(200);
    MSComm1.clearInput();
    return true;
}

void MainWindow::WaitMs(int ms)
{
    waitMs(ms);
}

void MainWindow::ScanPorts()
{
    // Adding to an empty list would select its first item; the chooser keeps the remembered port.
    const QString shown = ui->CmbCommPort->currentText();
    for (int n = 1; n <= ScannedPorts; ++n) {
        MSComm1.setCommPort(n);
        if (!MSComm1.open())
            continue;
        MSComm1.close();
        const QString device = MSComm1.devicePath();
        const QString description = describePort(device);
        ui->CmbCommPort->addItem(QStringLiteral("COM") + QString::number(n));
        ui->CmbCommPort->setItemData(
            ui->CmbCommPort->count() - 1,
            description.isEmpty() ? device : device + QLatin1Char('\n') + description,
            Qt::ToolTipRole);
    }
    ui->CmbCommPort->setCurrentIndex(-1);
    ui->CmbCommPort->setEditText(shown);
}

void MainWindow::setUpSerialControl()
{
    // The map is read at every open, so a PortMap entry written while the program runs counts.
    MSComm1.setDeviceResolver([this](int n) {
        const IniFile settings(m_settingsPath);
        return PortNames::device(n, &settings);
    });
    connect(&MSComm1, &SerialControl::commEvent, this, &MainWindow::OnSerialEvent);
    connect(&MSComm1, &SerialControl::failed, this, &MainWindow::onPortFailed);
}

void MainWindow::ReportDecoding(const QString &line)
{
    decodeReport(line, *m_fields);
}

void MainWindow::OnSerialEvent(int code)
{
    if (code != 2)
        return;
    ReceivedBytes = MSComm1.takeInput();
    ReceivedLast = int(ReceivedBytes.size()) - 1;
    for (int i = 0; i <= ReceivedLast; ++i) {
        const char byte = ReceivedBytes.at(i);
        if (byte == '\n' && isReportLine(LineBuffer))
            ++m_reportLines;
        const qsizetype before = LineBuffer.size();
        LineAssembly::appendByte(LineBuffer, byte);
        const bool grew = LineBuffer.size() > before;
        const bool lineStandsHere =
            i == ReceivedLast || ReceivedBytes.at(i + 1) == '\r' || ReceivedBytes.at(i + 1) == '\n';
        if (grew && lineStandsHere) {
            ReportDecoding(LineBuffer);
        } else if (grew && LineBuffer.size() == CodeLength) {
            CheckStatesOnly checkStates(*m_fields);
            decodeReport(LineBuffer, checkStates);
        }
        switch (LineAssembly::takeReply(LineBuffer)) {
        case LineAssembly::Reply::SetupMode:
            ConnectedFlag = 1;
            break;
        case LineAssembly::Reply::Ack:
            AckFlag = 1;
            break;
        case LineAssembly::Reply::None:
            break;
        }
    }
}

void MainWindow::Command1_Click()
{
    if (m_ending)
        return;
    if (m_transfer == Transfer::Writing) {
        setStatus(TransferRunning);
        return;
    }
    if (MSComm1.isOpen()) {
        ui->Command1->setText(QStringLiteral("Read Config"));
        MSComm1.close();
        ui->Command1->setEnabled(true);
        return;
    }

    const Scoped transfer(m_transfer, Transfer::Reading);
    m_portFailed = false;
    ui->Command1->setText(QStringLiteral("Stop"));
    ui->Command2->setEnabled(false);

    const QString portName = PortNames::applyRule(ui->CmbCommPort->currentText());
    if (portName != ui->CmbCommPort->currentText())
        ui->CmbCommPort->setCurrentText(portName);
    WriteCommSet(portName, QStringLiteral("9600"), QStringLiteral("1"), QStringLiteral("n"),
                 QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("2048"),
                 QStringLiteral("2048"));
    if (!START()) {
        backToIdle();
        return;
    }

    for (ConnectTry = 1; ConnectTry <= SetupTries; ++ConnectTry) {
        if (m_ending || m_portFailed)
            return;
        setStatus(progressMessage(ConnectTry));
        if (!MSComm1.isOpen())
            return;
        MSComm1.send(QStringLiteral("@SETUP"));
        if (ConnectTry > SetupTries - 1)
            setStatus(status() + CrLf + QStringLiteral("Connection fails(连接失败)"));
        if (ConnectedFlag == 1) {
            setStatus(QStringLiteral("Connection is successful(连接成功)") + CrLf);
            MSComm1.send(QStringLiteral("@DISP"));
            LineBuffer.clear();
            ConnectedFlag = 0;
            const int linesBefore = m_reportLines;
            WaitMs(1000);
            if (m_ending || m_portFailed)
                return;
            // Only a report that came is a successful read; an answer to "@SETUP" alone is not.
            setStatus(status() + (m_reportLines > linesBefore
                                      ? QStringLiteral("Read successfully(读取成功)")
                                      : QStringLiteral("Read fails(读取失败)")));
            break;
        }
        WaitMs(500);
    }

    backToIdle();
    LineBuffer.clear();
}

void MainWindow::Command2_Click()
{
    if (m_ending)
        return;
    if (m_transfer != Transfer::None) {
        setStatus(TransferRunning);
        return;
    }

    const Scoped transfer(m_transfer, Transfer::Writing);
    m_portFailed = false;
    ui->Command1->setEnabled(false);
    ui->Command2->setEnabled(false);
    // Only an acknowledgement of this write counts.
    AckFlag = 0;

    // A bad field is refused before anything goes out, so the tracker is never left half written.
    const QString problem = preflightFailureMessage(*m_fields);
    if (!problem.isEmpty()) {
        setStatus(problem);
        backToIdle();
        return;
    }
    if (!openChosenPortForWrite()) {
        backToIdle();
        return;
    }
    setStatus(QStringLiteral("正在写入......") + CrLf + QStringLiteral("Writing ...... "));

    PortSink sink(*this);
    for (const WriteGroup &group : writeGroups()) {
        // Fields stay editable during the pauses, so each check runs again where it guards.
        if (group.checkBefore != WriteCheck::None && !checkPasses(group.checkBefore, *m_fields)) {
            setStatus(checkFailureMessage(group.checkBefore));
            backToIdle();
            return;
        }
        group.run(*m_fields, sink);
        WaitMs(group.pauseMs);
        // Ended by the exit, or by a line that dropped, whose message stays.
        if (m_ending || m_portFailed)
            return;
    }

    if (AckFlag == 1) {
        setStatus(QStringLiteral("    写入成功！！！") + CrLf +
                  QStringLiteral("Write successful !"));
        AckFlag = 0;
    } else {
        setStatus(QStringLiteral("    写入失败，请重试！！！") + CrLf +
                  QStringLiteral("Write failure , Please try again !"));
    }
    backToIdle();
    LineBuffer.clear();
}

void MainWindow::Command3_Click()
{
    if (m_ending)
        return;
    if (confirmExit(QStringLiteral("是否退出(EXIT) ?")))
        close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_ending || confirmExit(QStringLiteral("是否退出(Exit) ?")))
        event->accept();
    else
        event->ignore();
}

void MainWindow::backToIdle()
{
    MSComm1.close();
    ui->Command1->setText(QStringLiteral("Read Config"));
    ui->Command1->setEnabled(true);
    ui->Command2->setEnabled(true);
}

bool MainWindow::openChosenPortForWrite()
{
    // The port the user chose, not whichever one the control last held (the scan's last try).
    const QString portName = PortNames::applyRule(ui->CmbCommPort->currentText());
    if (portName != ui->CmbCommPort->currentText())
        ui->CmbCommPort->setCurrentText(portName);
    const auto number = PortNames::number(portName);
    if (!number) {
        showPortProblem(portName, {}, QStringLiteral("端口名无效"),
                        QStringLiteral("the port name has no port number"));
        return false;
    }
    MSComm1.setCommPort(*number);
    MSComm1.setSettings(LineSettings);
    if (!MSComm1.open()) {
        showOpenFailure(portName);
        return false;
    }
    return true;
}

bool MainWindow::confirmExit(const QString &question)
{
    // A read or a write that holds the port lends it to the exit.
    const bool held = MSComm1.isOpen();
    const bool ready = held || START();
    const auto answer = QMessageBox::question(this, windowTitle(), question,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        if (!held)
            MSComm1.close();
        return false;
    }

    m_ending = true;
    // Without a port the user still gets out; the tracker then stays in its set-up mode.
    if (ready && (MSComm1.isOpen() || MSComm1.open())) {
        WaitMs(200);
        MSComm1.send(QStringLiteral("@EXIT"));
        WaitMs(200);
        MSComm1.send(QStringLiteral("@EXIT"));
    }
    MSComm1.close();
    emit ended();
    return true;
}

void MainWindow::showPortProblem(const QString &portName, const QString &device,
                                 const QString &zhReason, const QString &enReason)
{
    const QString zhPort = portName.isEmpty() ? QStringLiteral("（未设置）") : portName;
    const QString enPort = portName.isEmpty() ? QStringLiteral("(not set)") : portName;
    setStatus(QStringLiteral("串口") + zhPort + QStringLiteral("（") + deviceText(device, true) +
              QStringLiteral("）无法打开：") + zhReason + CrLf + QStringLiteral("ComPort ") +
              enPort + QStringLiteral(" (") + deviceText(device, false) +
              QStringLiteral(") cannot be opened: ") + enReason);
}

void MainWindow::showOpenFailure(const QString &portName)
{
    const Reason reason = reasonFor(MSComm1.error(), MSComm1.errorString());
    showPortProblem(portName, MSComm1.devicePath(), reason.chinese, reason.english);
}

void MainWindow::onPortFailed()
{
    m_portFailed = true;
    const QString portName = QStringLiteral("COM") + QString::number(MSComm1.commPort());
    const QString device = MSComm1.devicePath();
    const Reason reason = reasonFor(MSComm1.error(), MSComm1.errorString());
    setStatus(QStringLiteral("串口") + portName + QStringLiteral("（") + deviceText(device, true) +
              QStringLiteral("）出错，已关闭：") + reason.chinese + CrLf +
              QStringLiteral("ComPort ") + portName + QStringLiteral(" (") +
              deviceText(device, false) + QStringLiteral(") failed and was closed: ") +
              reason.english);
    if (m_transfer != Transfer::None)
        backToIdle();
}
