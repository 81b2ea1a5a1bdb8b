// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/session.h"

#include "config/writechecks.h"
#include "config/writegroups.h"
#include "link/portdescription.h"
#include "link/portnames.h"
#include "link/timedwait.h"
#include "session/history.h"
#include "session/messages.h"
#include "session/portresolver.h"
#include "session/sessionview.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString SerialSettings = u"9600,n,8,1"_s;
const QString ReadCaption = u"Read Config"_s;
const QString StopCaption = u"Stop"_s;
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

const QString Session::SettingsFileName = u"DURUzuv.ini"_s;

Session::Session(QString settingsPath, PortResolver &ports, FieldAccess &fields, SessionView &view,
                 Storage storage, QObject *parent)
    : QObject(parent), m_lineSettings(std::move(settingsPath), storage == Storage::Memory),
      m_ports(ports), m_fields(fields), m_view(view), m_storage(storage)
{
    MSComm1.setDeviceResolver([this](int n) { return m_ports.device(PortNames::name(n)); });
    connect(&MSComm1, &SerialControl::commEvent, this, &Session::OnSerialEvent);
    connect(&MSComm1, &SerialControl::failed, this, &Session::reportDrop);
}

Session::~Session() = default;

// What a request may do while something else runs, by what runs. A read stopped by the user is
// still unwinding out of its wait: a new read may start (it runs before the stopped one ends),
// a write may not.
Session::Answer Session::admit(Request request) const
{
    enum Activity
    {
        Idle,
        Reading,
        StoppedRead,
        Writing,
        Exiting,
        Ending,
        Activities
    };
    using enum Answer;
    // Columns: Read, Write, Stop, Exit, Close, ListPorts.
    static constexpr Answer Table[Activities][6] = {
        /* Idle        */ {Start, Start, Ignore, Start, Start, Start},
        /* Reading     */ {Stop, Refuse, Stop, Start, Start, Ignore},
        /* StoppedRead */ {Start, Refuse, Ignore, Start, Start, Ignore},
        /* Writing     */ {Refuse, Refuse, Stop, Start, Start, Ignore},
        /* Exiting     */ {Refuse, Refuse, Ignore, Ignore, Ignore, Ignore},
        /* Ending      */ {Ignore, Ignore, Ignore, Ignore, Accept, Ignore},
    };
    Activity now = Idle;
    if (m_ending)
        now = Ending;
    else if (m_exiting)
        now = Exiting;
    else if (m_transfer == Transfer::Writing)
        now = Writing;
    else if (m_transfer == Transfer::Reading)
        now = MSComm1.isOpen() ? Reading : StoppedRead;
    return Table[now][int(request)];
}

QString Session::rememberedPort() const
{
    return m_lineSettings.port();
}

bool Session::openPort()
{
    MSComm1.setSettings(SerialSettings);

    const QString portName = m_lineSettings.port();
    if (portName.isEmpty()) {
        setStatus(Messages::portProblem({}, {}, Messages::noPortChosen()));
        return false;
    }
    const auto number = PortNames::number(portName);
    const QString device = number ? m_ports.device(portName) : QString();
    const auto badValue = [&](const QString &key) {
        setStatus(Messages::portProblem(portName, device, Messages::badSetting(key)));
        return false;
    };

    bool ok = false;
    const int flowControl = m_lineSettings.setting(u"par0"_s).toInt(&ok);
    if (!ok)
        return badValue(u"par0"_s);
    MSComm1.setHandshaking(flowControl);

    if (!number) {
        setStatus(Messages::portProblem(portName, {}, Messages::portNameUnusable()));
        return false;
    }
    if (device.isEmpty()) {
        setStatus(
            Messages::portProblem(portName, {}, Messages::noDevice(portName, m_ports.mapFile())));
        return false;
    }
    MSComm1.setCommPort(*number);

    // The serial control raises its data event for every arrival and hands over raw bytes, so
    // the receive threshold of 1 and the binary input mode need no setting here.
    const short inBuff = m_lineSettings.setting(u"InBuff"_s).toShort(&ok);
    if (!ok || inBuff < 0)
        return badValue(u"InBuff"_s);
    MSComm1.setInBufferSize(inBuff);
    const short outBuff = m_lineSettings.setting(u"OutBuff"_s).toShort(&ok);
    if (!ok || outBuff < 0)
        return badValue(u"OutBuff"_s);
    MSComm1.setOutBufferSize(outBuff);

    if (!MSComm1.open()) {
        setStatus(
            Messages::portProblem(portName, MSComm1.devicePath(), Messages::reasonFor(MSComm1)));
        return false;
    }
    m_held = true;
    m_dropReported = false;
    return true;
}

void Session::closePort()
{
    m_held = false;
    MSComm1.close();
}

bool Session::START()
{
    if (!openPort())
        return false;
    setStatus(Messages::portOpening(m_lineSettings.port()));
    WaitMs(200);
    if (lineDropped()) {
        reportDrop();
        return false;
    }
    MSComm1.clearInput();
    return true;
}

void Session::WaitMs(int ms)
{
    // A dropped line ends the sequence at once rather than after the pause it was in.
    waitMs(ms, [this] { return lineDropped(); });
}

std::optional<QList<Session::Port>> Session::ports()
{
    auto found = probePorts();
    if (found)
        found->removeIf([](const Port &port) { return !port.problem.isEmpty(); });
    return found;
}

std::optional<QList<Session::Port>> Session::probePorts()
{
    if (admit(Request::ListPorts) != Answer::Start)
        return std::nullopt;
    QList<Port> found;
    for (const QString &name : m_ports.ports()) {
        const auto number = PortNames::number(name);
        if (!number)
            continue;
        MSComm1.setCommPort(*number);
        const bool opens = MSComm1.open();
        const SerialControl::Error error = MSComm1.error();
        if (!opens && (error == SerialControl::Error::NoSuchDevice ||
                       error == SerialControl::Error::NoPortNumber))
            continue;
        const QString problem = opens ? QString() : Messages::reasonFor(MSComm1).english;
        MSComm1.close();
        const QString device = MSComm1.devicePath();
        found.append({name, device, describePort(device), problem});
    }
    return found;
}

void Session::OnSerialEvent(int code)
{
    if (code != 2)
        return;
    m_receive.OnSerialEvent(MSComm1.takeInput(), m_fields);
}

void Session::takeArrived()
{
    m_receive.OnSerialEvent(MSComm1.takeArrived(), m_fields);
}

bool Session::lineDropped() const
{
    // The control reports itself closed at the failure and signals it one event-loop turn
    // later; its error stays until the next open.
    return m_held && MSComm1.error() == SerialControl::Error::Gone;
}

void Session::reportDrop()
{
    // Said once, by whichever comes first: the control's signal or the sequence that saw the
    // port closed.
    if (m_dropReported)
        return;
    m_dropReported = true;
    setStatus(dropMessage());
}

QString Session::dropMessage() const
{
    return Messages::portFailed(PortNames::name(MSComm1.commPort()), MSComm1.openedDevice(),
                                Messages::reasonFor(MSComm1));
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

Session::Error Session::refuse()
{
    setStatus(Messages::transferRunning());
    // The outcome of this call, which the one that runs replaces when it ends.
    return finish(Error::Busy);
}

Session::Error Session::endHere(Error error)
{
    if (m_ending)
        return finish(Error::Stopped);
    if (error == Error::LineDropped)
        reportDrop();
    backToIdle();
    return finish(error);
}

void Session::backToIdle()
{
    closePort();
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
    switch (admit(Request::Read)) {
    case Answer::Start:
        break;
    case Answer::Stop:
        stopRead();
        return Error::Stopped;
    case Answer::Refuse:
        return refuse();
    case Answer::Ignore:
    case Answer::Accept:
        return Error::Stopped;
    }

    const Scoped transfer(m_transfer, Transfer::Reading);
    m_view.setReadCaption(StopCaption);
    m_view.setWriteEnabled(false);
    // An answer or a line left from an earlier read (a tracker that answered late) is no
    // answer to this one.
    m_receive.clearConnected();
    m_receive.clearLine();
    m_reportFrom.reset();

    const QString port = chosenPort();
    const QString unsaved = m_lineSettings.store(port) ? QString() : m_lineSettings.path();
    if (!START())
        return endHere(lineDropped() ? Error::LineDropped : Error::Port);

    Error result = Error::NoAnswer;
    for (ConnectTry = 1; ConnectTry <= SetupTries; ++ConnectTry) {
        if (m_ending || lineDropped())
            return endHere(Error::LineDropped);
        // Closed by a Stop, which said so, or by a read started after it, which has ended.
        if (!MSComm1.isOpen())
            return finish(Error::Stopped);
        m_status = Messages::progress(ConnectTry, SetupTries);
        m_view.showProgress(m_status, ConnectTry, SetupTries);
        MSComm1.send(u"@SETUP"_s);
        if (ConnectTry > SetupTries - 1)
            setStatus(Messages::connectionFails(SetupTries, unsaved));
        if (m_receive.connected()) {
            setStatus(Messages::connected());
            MSComm1.send(u"@DISP"_s);
            m_receive.clearLine();
            m_receive.clearConnected();
            m_reportFrom = m_receive.reportLines();
            WaitMs(1000);
            if (m_ending || lineDropped())
                return endHere(Error::LineDropped);
            if (!MSComm1.isOpen()) {
                // Stopped in its final wait: the Stop said so; what is left is the clean-up.
                backToIdle();
                m_receive.clearLine();
                return finish(Error::Stopped);
            }
            takeArrived();
            // Only a report that came is a successful read; an answer to "@SETUP" alone is not.
            const bool reportCame = m_receive.reportLines() > *m_reportFrom;
            // Kept once the conversation is over: nothing of it reaches the line.
            const QString notKept = reportCame ? keepInHistory(false, port) : QString();
            setStatus(Messages::readOutcome(reportCame, unsaved, notKept));
            result = reportCame ? Error::None : Error::NoReport;
            break;
        }
        WaitMs(500);
    }

    m_reportFrom.reset();
    backToIdle();
    m_receive.clearLine();
    return finish(result);
}

void Session::stopRead()
{
    m_view.setReadCaption(ReadCaption);
    closePort();
    m_view.setReadEnabled(true);
    // Some of the report may have come: the fields then hold part of it.
    const bool partly = m_reportFrom && m_receive.reportLines() > *m_reportFrom;
    setStatus(Messages::readStopped(partly));
}

Session::Error Session::write()
{
    switch (admit(Request::Write)) {
    case Answer::Start:
        break;
    case Answer::Refuse:
    case Answer::Stop:
        return refuse();
    case Answer::Ignore:
    case Answer::Accept:
        return Error::Stopped;
    }

    const Scoped transfer(m_transfer, Transfer::Writing);
    m_view.setReadEnabled(false);
    m_view.setWriteEnabled(false);
    // Only an acknowledgement of this write counts.
    m_receive.clearAck();
    m_groupsSent = 0;

    // What can be known before anything goes out is checked first, so a field in the wrong form
    // leaves the tracker untouched.
    const QString problem = preflightFailureMessage(m_fields);
    if (!problem.isEmpty())
        return fail(Error::Check, problem);
    // Stored as the read stores it: the exit then addresses the tracker written last.
    const QString port = chosenPort();
    m_lineSettings.store(port);
    if (!openPort()) {
        backToIdle();
        return finish(Error::Port);
    }
    setStatus(Messages::writing());

    m_stopRequested = false;
    PortSink sink(MSComm1, [this](int ms) {
        WaitMs(ms);
        return !m_ending && !lineDropped() && !m_stopRequested;
    });
    return endWrite(runWrite(m_fields, sink), port);
}

// How a write ended, ranked: the program ending, then the line dropping (a send it refused says
// less than the port's failure), then a stop asked for, then what the write itself reports.
Session::Error Session::endWrite(const WriteOutcome &outcome, const QString &port)
{
    const bool stopAsked = std::exchange(m_stopRequested, false);
    m_groupsSent = outcome.groupsSent();
    if (m_ending)
        return endHere(Error::LineDropped);
    if (lineDropped()) {
        // Said with what went out before, whether or not the port's own report came first: the
        // tracker may now hold part of the write.
        m_dropReported = true;
        return fail(Error::LineDropped,
                    Messages::writeLineDropped(dropMessage(), outcome.groupsSent(),
                                               int(writeGroups().size())));
    }
    // A stop in the pause inside the virtual-GPS group ends that group as a failed send.
    if (stopAsked &&
        (outcome.end == WriteOutcome::End::Stopped || outcome.end == WriteOutcome::End::SendFailed))
        return fail(Error::Stopped,
                    Messages::writeInterrupted(outcome.groupsSent(), int(writeGroups().size())));

    switch (outcome.end) {
    case WriteOutcome::End::CheckFailed:
        return fail(Error::Check,
                    Messages::writeCheckFailed(checkFailureMessage(outcome.check, false),
                                               outcome.groupsSent()));
    case WriteOutcome::End::Unsendable:
        return fail(Error::Unsendable,
                    Messages::writeUnsendable(outcome.label(), outcome.groupsSent()));
    case WriteOutcome::End::SendFailed:
        return fail(Error::SendFailed,
                    Messages::writeSendFailed(outcome.label(), PortNames::name(MSComm1.commPort()),
                                              outcome.groupsSent()));
    case WriteOutcome::End::Stopped:
    case WriteOutcome::End::Complete:
        break;
    }

    takeArrived();
    const bool acknowledged = m_receive.acknowledged();
    m_receive.clearAck();
    // What the write changed, when this run knows what the tracker held.
    int changed = -1;
    if (m_history && acknowledged) {
        if (const auto before = m_history->remembered(port)) {
            Profile sent;
            sent.readFields(m_fields);
            changed = int(History::changes(*before, sent).size());
        }
    }
    const QString notKept = acknowledged ? keepInHistory(true, port) : QString();
    setStatus(Messages::writeOutcome(acknowledged, changed, notKept));
    backToIdle();
    m_receive.clearLine();
    return finish(acknowledged ? Error::None : Error::NotAcknowledged);
}

QString Session::keepInHistory(bool written, const QString &port)
{
    if (!m_history)
        return {};
    Profile settings;
    settings.readFields(m_fields);
    m_history->remember(port, settings, m_fields.text(Field::Version));
    m_history->keep(settings, written ? History::Kind::Write : History::Kind::Read,
                    m_history->rememberedVersion(port), port);
    return m_history->problemToTell();
}

void Session::stop()
{
    if (admit(Request::Stop) != Answer::Stop)
        return;
    if (m_transfer == Transfer::Reading)
        stopRead();
    else
        m_stopRequested = true;
}

bool Session::exit()
{
    return admit(Request::Exit) == Answer::Start && runExit(Messages::exitQuestion());
}

bool Session::close()
{
    switch (admit(Request::Close)) {
    case Answer::Accept:
        return true;
    case Answer::Start:
        return runExit(Messages::closeQuestion());
    case Answer::Stop:
    case Answer::Refuse:
    case Answer::Ignore:
        break;
    }
    return false;
}

bool Session::runExit(const QString &question)
{
    const Scoped exiting(m_exiting, true);

    // A read or a write that holds the port lends it to the exit.
    const bool held = MSComm1.isOpen();
    if (!held && m_storage == Storage::Memory)
        m_lineSettings.store(m_view.portText());
    const bool ready = held || START();
    if (!m_view.ask(question)) {
        if (!held)
            closePort();
        return false;
    }

    m_ending = true;
    // Without a port the user still gets out; the tracker then stays in its set-up mode, and
    // error() says why.
    bool sent = ready;
    for (int i = 0; i < 2 && sent && !lineDropped(); ++i) {
        WaitMs(200);
        sent = lineDropped() || MSComm1.send(u"@EXIT"_s);
    }
    if (lineDropped()) {
        reportDrop();
        finish(Error::LineDropped);
    } else if (ready && !sent) {
        setStatus(Messages::exitSendFailed(PortNames::name(MSComm1.commPort())));
        finish(Error::SendFailed);
    } else {
        finish(ready ? Error::None : Error::Port);
    }
    closePort();
    emit ended();
    return true;
}
