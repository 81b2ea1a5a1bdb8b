// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/session.h"

#include "config/writegroups.h"
#include "link/inifile.h"
#include "link/portdescription.h"
#include "link/portnames.h"
#include "link/timedwait.h"
#include "session/messages.h"
#include "session/sessionview.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"DURUzuv"_s;
const QString LineSettings = u"9600,n,8,1"_s;
const QString ReadCaption = u"Read Config"_s;
const QString StopCaption = u"Stop"_s;
constexpr int SetupTries = 20;
// The serial control reports a failure one turn of the event loop after it saw it.
constexpr int PortFailureLatencyMs = 100;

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

// The send and the pause of a write: the serial control and the session's timed wait. A pause
// ends the write when the program is ending or the line has dropped.
class PortSink : public WriteSink
{
public:
    PortSink(SerialControl &port, std::function<bool(int)> pause)
        : m_port(port), m_pause(std::move(pause))
    {
    }
    bool send(const QString &text) override { return m_port.send(text); }
    bool pause(int ms) override { return m_pause(ms); }

private:
    SerialControl &m_port;
    std::function<bool(int)> m_pause;
};

} // namespace

Session::Session(QString settingsPath, FieldAccess &fields, SessionView &view, QObject *parent)
    : QObject(parent), m_settingsPath(std::move(settingsPath)),
      m_settingsFile(std::make_unique<IniFile>(m_settingsPath)), m_fields(fields), m_view(view)
{
    // The map is read at every open, so a PortMap entry written while the program runs counts.
    MSComm1.setDeviceResolver([this](int n) { return portDevice(n); });
    connect(&MSComm1, &SerialControl::commEvent, this, &Session::OnSerialEvent);
    connect(&MSComm1, &SerialControl::failed, this, &Session::onPortFailed);
}

Session::~Session() = default;

QString Session::rememberedPort() const
{
    return ReadINI(Section, u"par5"_s, m_settingsPath);
}

QString Session::portDevice(int number) const
{
    return PortNames::device(number, m_settingsFile.get());
}

// The session's own file is parsed once and again only when it changed on disk; START alone
// reads it seven times.
QString Session::ReadINI(const QString &section, const QString &keyName,
                         const QString &fileName) const
{
    if (fileName == m_settingsPath)
        return m_settingsFile->read(section, keyName);
    return IniFile(fileName).read(section, keyName);
}

bool Session::WriteINI(const QString &section, const QString &keyName, const QString &newString,
                       const QString &fileName)
{
    if (fileName == m_settingsPath)
        return m_settingsFile->write(section, keyName, newString);
    return IniFile(fileName).write(section, keyName, newString);
}

bool Session::WriteCommSet(const QString &portNo, const QString &baudRate, const QString &stopBits,
                           const QString &parity, const QString &dataBits,
                           const QString &flowControl, const QString &inBuff,
                           const QString &outBuff)
{
    const QList<std::pair<QString, QString>> values{
        {u"par5"_s, portNo},   {u"par4"_s, baudRate},   {u"par1"_s, stopBits},
        {u"par3"_s, parity},   {u"par2"_s, dataBits},   {u"par0"_s, flowControl},
        {u"InBuff"_s, inBuff}, {u"OutBuff"_s, outBuff},
    };
    bool saved = true;
    for (const auto &[key, value] : values)
        saved = WriteINI(Section, key, value, m_settingsPath) && saved;
    // START reads the line settings back from the file; one that could not store them would
    // otherwise send it to whichever port the file remembered.
    m_unsavedCommSet = saved ? QList<std::pair<QString, QString>>() : values;
    return saved;
}

QString Session::commSetting(const QString &key) const
{
    for (const auto &[unsavedKey, value] : m_unsavedCommSet) {
        if (unsavedKey == key)
            return value;
    }
    return ReadINI(Section, key, m_settingsPath);
}

bool Session::START()
{
    MSComm1.setSettings(LineSettings);

    const QString portName = commSetting(u"par5"_s);
    if (portName.isEmpty()) {
        setStatus(Messages::portProblem({}, {}, Messages::noPortChosen()));
        return false;
    }
    const auto number = PortNames::number(portName);
    const QString device = number ? portDevice(*number) : QString();
    const auto badValue = [&](const QString &key) {
        setStatus(Messages::portProblem(portName, device, Messages::badSetting(key)));
        return false;
    };

    bool ok = false;
    const int flowControl = commSetting(u"par0"_s).toInt(&ok);
    if (!ok)
        return badValue(u"par0"_s);
    MSComm1.setHandshaking(flowControl);

    if (!number) {
        setStatus(Messages::portProblem(portName, {}, Messages::portNameUnusable()));
        return false;
    }
    if (device.isEmpty()) {
        setStatus(
            Messages::portProblem(portName, {}, Messages::noDevice(portName, m_settingsPath)));
        return false;
    }
    MSComm1.setCommPort(*number);

    // The serial control raises its data event for every arrival and hands over raw bytes, so
    // the receive threshold of 1 and the binary input mode need no setting here.
    const short inBuff = commSetting(u"InBuff"_s).toShort(&ok);
    if (!ok || inBuff < 0)
        return badValue(u"InBuff"_s);
    MSComm1.setInBufferSize(inBuff);
    const short outBuff = commSetting(u"OutBuff"_s).toShort(&ok);
    if (!ok || outBuff < 0)
        return badValue(u"OutBuff"_s);
    MSComm1.setOutBufferSize(outBuff);

    if (!MSComm1.open()) {
        setStatus(
            Messages::portProblem(portName, MSComm1.devicePath(), Messages::reasonFor(MSComm1)));
        return false;
    }

    setStatus(Messages::portOpening(commSetting(u"par5"_s)));
    WaitMs(200);
    MSComm1.clearInput();
    return true;
}

void Session::WaitMs(int ms)
{
    // A dropped line ends the sequence at once rather than after the pause it was in.
    waitMs(ms, [this] { return m_portFailed; });
}

QList<Session::Port> Session::scanPorts()
{
    return scanPorts(PortNames::scanned());
}

QList<Session::Port> Session::scanPorts(const QList<int> &numbers)
{
    QList<Port> ports;
    for (int n : numbers) {
        MSComm1.setCommPort(n);
        if (!MSComm1.open())
            continue;
        MSComm1.close();
        const QString device = MSComm1.devicePath();
        ports.append({u"COM"_s + QString::number(n), device, describePort(device)});
    }
    return ports;
}

void Session::OnSerialEvent(int code)
{
    if (code != 2)
        return;
    m_receive.OnSerialEvent(MSComm1.takeInput(), m_fields);
}

void Session::setStatus(const QString &text)
{
    m_status = text;
    m_view.showStatus(text);
}

Session::Error Session::finish(Error error)
{
    m_error = error;
    return error;
}

Session::Error Session::fail(Error error, const QString &status)
{
    setStatus(status);
    backToIdle();
    return finish(error);
}

void Session::backToIdle()
{
    MSComm1.close();
    m_view.setReadCaption(ReadCaption);
    m_view.setReadEnabled(true);
    m_view.setWriteEnabled(true);
}

QString Session::chosenPort()
{
    const QString shown = m_view.portText();
    const QString portName = PortNames::applyRule(shown);
    if (portName != shown)
        m_view.setPortText(portName);
    return portName;
}

Session::Error Session::read()
{
    if (m_ending)
        return Error::Stopped;
    if (m_exiting || m_transfer == Transfer::Writing) {
        setStatus(Messages::transferRunning());
        return Error::Busy;
    }
    if (MSComm1.isOpen()) {
        m_view.setReadCaption(ReadCaption);
        MSComm1.close();
        m_view.setReadEnabled(true);
        return Error::Stopped;
    }

    const Scoped transfer(m_transfer, Transfer::Reading);
    m_portFailed = false;
    m_view.setReadCaption(StopCaption);
    m_view.setWriteEnabled(false);

    WriteCommSet(chosenPort(), u"9600"_s, u"1"_s, u"n"_s, u"8"_s, u"0"_s, u"2048"_s, u"2048"_s);
    const QString unsaved = m_unsavedCommSet.isEmpty() ? QString() : m_settingsPath;
    if (!START()) {
        backToIdle();
        return finish(Error::Port);
    }

    // A dropped line leaves its message and the buttons back; the exit leaves everything to
    // the ending program.
    const auto stopHere = [this] {
        if (m_ending)
            return finish(Error::Stopped);
        backToIdle();
        return finish(Error::LineDropped);
    };

    Error result = Error::NoAnswer;
    for (ConnectTry = 1; ConnectTry <= SetupTries; ++ConnectTry) {
        if (stopped())
            return stopHere();
        m_status = Messages::progress(ConnectTry, SetupTries);
        m_view.showProgress(m_status, ConnectTry, SetupTries);
        if (!MSComm1.isOpen())
            return finish(Error::Stopped);
        MSComm1.send(u"@SETUP"_s);
        if (ConnectTry > SetupTries - 1)
            setStatus(Messages::connectionFails(SetupTries, unsaved));
        if (m_receive.connected()) {
            setStatus(Messages::connected());
            MSComm1.send(u"@DISP"_s);
            m_receive.clearLine();
            m_receive.clearConnected();
            const int linesBefore = m_receive.reportLines();
            WaitMs(1000);
            if (stopped())
                return stopHere();
            // Only a report that came is a successful read; an answer to "@SETUP" alone is not.
            const bool reportCame = m_receive.reportLines() > linesBefore;
            setStatus(Messages::readOutcome(reportCame, unsaved));
            result = reportCame ? Error::None : Error::NoReport;
            break;
        }
        WaitMs(500);
    }

    backToIdle();
    m_receive.clearLine();
    return finish(result);
}

bool Session::openChosenPortForWrite()
{
    // The port the user chose, not whichever one the control last held (the scan's last try).
    const QString portName = chosenPort();
    const auto number = PortNames::number(portName);
    if (!number) {
        setStatus(Messages::portProblem(portName, {}, Messages::portNameUnusable()));
        return false;
    }
    if (portDevice(*number).isEmpty()) {
        setStatus(
            Messages::portProblem(portName, {}, Messages::noDevice(portName, m_settingsPath)));
        return false;
    }
    MSComm1.setCommPort(*number);
    MSComm1.setSettings(LineSettings);
    if (!MSComm1.open()) {
        setStatus(
            Messages::portProblem(portName, MSComm1.devicePath(), Messages::reasonFor(MSComm1)));
        return false;
    }
    return true;
}

Session::Error Session::write()
{
    if (m_ending)
        return Error::Stopped;
    if (m_exiting || m_transfer != Transfer::None) {
        setStatus(Messages::transferRunning());
        return Error::Busy;
    }

    const Scoped transfer(m_transfer, Transfer::Writing);
    m_portFailed = false;
    m_view.setReadEnabled(false);
    m_view.setWriteEnabled(false);
    // Only an acknowledgement of this write counts.
    m_receive.clearAck();

    // What can be known before anything goes out is checked first, so a field in the wrong form
    // leaves the tracker untouched.
    const QString problem = preflightFailureMessage(m_fields);
    if (!problem.isEmpty())
        return fail(Error::Check, problem);
    if (!openChosenPortForWrite()) {
        backToIdle();
        return finish(Error::Port);
    }
    const QString portName = u"COM"_s + QString::number(MSComm1.commPort());
    setStatus(Messages::writing());

    m_stopRequested = false;
    PortSink sink(MSComm1, [this](int ms) {
        WaitMs(ms);
        return !stopped() && !m_stopRequested;
    });
    const WriteOutcome outcome = runWrite(m_fields, sink);
    if (m_ending)
        return finish(Error::Stopped);
    // A send the line refused because the line itself failed: the port's report of it is already
    // on its way through the event loop, and says more than the refused send would.
    if (outcome.end == WriteOutcome::End::SendFailed && !MSComm1.isOpen() && !m_portFailed)
        waitMs(PortFailureLatencyMs, [this] { return m_portFailed; });
    // A stop in the pause inside the virtual-GPS group ends that group as a failed send.
    if (std::exchange(m_stopRequested, false) &&
        (outcome.end == WriteOutcome::End::Stopped || outcome.end == WriteOutcome::End::SendFailed))
        return fail(Error::Stopped,
                    Messages::writeInterrupted(outcome.groupsSent(), int(writeGroups().size())));
    if (m_portFailed) {
        // The port's own message says what happened to the line.
        backToIdle();
        return finish(Error::LineDropped);
    }

    switch (outcome.end) {
    case WriteOutcome::End::CheckFailed:
        return fail(Error::Check, Messages::writeCheckFailed(checkFailureMessage(outcome.check),
                                                             outcome.groupsSent()));
    case WriteOutcome::End::Unsendable:
        return fail(Error::Unsendable,
                    Messages::writeUnsendable(outcome.label(), outcome.groupsSent()));
    case WriteOutcome::End::SendFailed:
        return fail(Error::SendFailed,
                    Messages::writeSendFailed(outcome.label(), portName, outcome.groupsSent()));
    case WriteOutcome::End::Stopped:
    case WriteOutcome::End::Complete:
        break;
    }

    const bool acknowledged = m_receive.acknowledged();
    m_receive.clearAck();
    setStatus(Messages::writeOutcome(acknowledged));
    backToIdle();
    m_receive.clearLine();
    return finish(acknowledged ? Error::None : Error::NotAcknowledged);
}

void Session::stop()
{
    if (m_transfer == Transfer::Reading && MSComm1.isOpen())
        read();
    else if (m_transfer == Transfer::Writing)
        m_stopRequested = true;
}

bool Session::exit(const QString &question)
{
    // One question at a time: a second Exit or close request while the first is being asked
    // or carried out does nothing.
    if (m_ending || m_exiting)
        return false;
    const Scoped exiting(m_exiting, true);

    // A read or a write that holds the port lends it to the exit.
    const bool held = MSComm1.isOpen();
    if (!held)
        m_portFailed = false;
    const bool ready = held || START();
    if (!m_view.ask(question)) {
        if (!held)
            MSComm1.close();
        return false;
    }

    m_ending = true;
    // Without a port the user still gets out; the tracker then stays in its set-up mode, and
    // error() says why.
    finish(Error::Port);
    if (ready && (MSComm1.isOpen() || MSComm1.open())) {
        finish(Error::None);
        WaitMs(200);
        MSComm1.send(u"@EXIT"_s);
        WaitMs(200);
        MSComm1.send(u"@EXIT"_s);
    }
    MSComm1.close();
    emit ended();
    return true;
}

void Session::onPortFailed()
{
    m_portFailed = true;
    const QString portName = u"COM"_s + QString::number(MSComm1.commPort());
    setStatus(Messages::portFailed(portName, MSComm1.devicePath(), Messages::reasonFor(MSComm1)));
    // A running sequence sees the failure as soon as its wait returns and ends itself; the
    // buttons come back only then.
}
