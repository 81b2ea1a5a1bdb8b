// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conversation with the tracker, without a window.
//
// What owns what: a Session owns the serial control (MSComm1), the receive path (LineBuffer,
// ConnectedFlag, AckFlag) and the state of the sequence that runs. It borrows the fields
// (FieldAccess: the window's controls or a profile in memory), a view (SessionView: status,
// buttons, port chooser, a question) and a port resolver (PortResolver: the device behind a port
// name, the ports to look for) from its front end, and reads the settings file whose path it is
// given. config/ supplies what the settings mean (decoding, write groups, checks); link/ the
// port, the settings file and the timed wait.
//
// The front ends see read(), write(), stop(), exit(), close() and ports(). The steps of the
// design are the session's own (START, WaitMs) and its line settings' (ReadINI, WriteINI,
// WriteCommSet: session/linesettings.h).
//
// How a sequence runs: read(), write() and exit() are the front end's buttons. Each runs to its
// end inside the call, pacing the tracker with WaitMs, which keeps handling events. So the
// serial data event (OnSerialEvent) arrives inside those waits and raises the flags the waiting
// sequence looks at, and so does the user's next click: a Stop (read() again), an Exit, or a
// click on another button arrives as a nested call while a sequence waits. What such a call may
// do while something else runs is decided in one table (admit() in session.cpp). A sequence that
// finds, after a wait, that the program is ending returns at once without touching the port or
// the status again; one whose port closed by itself (the line dropped) says so, gives the buttons
// back and returns. A dropped line also cuts the running wait short. A wait ends at its deadline,
// though bytes that came in its last moment may not have reached the receive path: where a wait's
// outcome is judged next (the write's acknowledgement, the read's report), what has come by then
// is taken first, without handling any event.

#include "config/fieldaccess.h"
#include "link/serialcontrol.h"
#include "session/linesettings.h"
#include "session/receivepath.h"

#include <optional>
#include <QList>
#include <QObject>
#include <QString>

class History;
class PortResolver;
class SessionView;
struct WriteOutcome;

class Session : public QObject
{
    Q_OBJECT
public:
    // The settings file's name, beside the program or in the user's configuration folder.
    static const QString SettingsFileName;

    // How the last read, write or exit ended; status() is what it left shown.
    enum class Error
    {
        None,
        Busy,            // another read, write or exit holds the port
        Port,            // the port could not be opened, or no port was chosen
        NoAnswer,        // the tracker never answered "@SETUP"
        NoReport,        // it answered, but sent no report after "@DISP"
        Check,           // a field failed a check: nothing (more) was sent
        Unsendable,      // a field could no longer be sent: the write stopped part-way
        SendFailed,      // the port did not take a command: the write stopped part-way
        NotAcknowledged, // everything was sent, but the tracker did not acknowledge it
        LineDropped,     // the port failed while in use
        Stopped,         // stopped by the user or by the exit
    };

    struct Port
    {
        QString name;        // "COM3"
        QString device;      // "/dev/ttyUSB2"
        QString description; // what the system knows of the device; may be empty
        QString problem;     // why it does not open, in English; empty when it opens
    };

    // Where the read and the write keep the port and the line settings they used, which the exit
    // then uses.
    enum class Storage
    {
        // The settings file: the next run shows the port again (the window).
        SettingsFile,
        // Memory only; the settings file is read but never written, and the exit takes the
        // view's port (norvo-cli, which must not change what the window remembers).
        Memory,
    };

    // settingsPath: the program's settings file (DURUzuv.ini). The ports, the fields and the
    // view outlive the session.
    Session(QString settingsPath, PortResolver &ports, FieldAccess &fields, SessionView &view,
            Storage storage = Storage::SettingsFile, QObject *parent = nullptr);
    ~Session() override;

    // The port used last, as the settings remember it (par5).
    QString rememberedPort() const;
    // The resolver's ports that open now: the port chooser's list. Nothing while a sequence
    // holds the serial control (a list then stays as it was).
    std::optional<QList<Port>> ports();
    // The resolver's ports whose device is there: those that open, as ports() lists them, and,
    // in port order among them, those that do not, each with why.
    std::optional<QList<Port>> probePorts();

    // "Read Config": the handshake, then the report into the fields; during a read, a Stop.
    Error read();
    // "Write Config": every setting, paced, then the acknowledgement.
    Error write();
    // For a front end without a Stop button (Ctrl+C of the command line): a running read stops
    // as its Stop does, a running write at its next pause, saying how many groups went out.
    // Either way the port is closed and the sequence returns Error::Stopped. Nothing otherwise.
    void stop();
    // "Exit": asks, and on yes tells the tracker last read or written (else the remembered one)
    // to leave its set-up mode and emits ended(). True when the program is to end.
    bool exit();
    // The window's close box: the same with its own question. True when the window may close,
    // which it also may once the program is ending.
    bool close();

    // Records every byte and event of the port from now on (nullptr: none); not owned.
    void setTrace(SerialTrace *trace) { MSComm1.setTrace(trace); }
    // Keeps every successful read and write in the history from now on (nullptr: none), and
    // says in a write's outcome how many settings it changed on a tracker this run has read or
    // written; not owned. Nothing of it reaches the line.
    void setHistory(History *history) { m_history = history; }

    Error error() const { return m_error; }
    // The status as last shown, lines separated by CR LF.
    QString status() const { return m_status; }
    // How many setting groups the last write sent before it ended, whichever way it ended.
    int groupsSent() const { return m_groupsSent; }

signals:
    // The user confirmed the exit and the tracker has been told; the program ends now.
    void ended();

protected:
    // Lets time pass while events are handled; ends early when the line drops. Virtual so that
    // a test can make something happen exactly as a wait ends.
    virtual void WaitMs(int ms);

private:
    enum class Transfer
    {
        None,
        Reading,
        Writing
    };
    enum class Request
    {
        Read,
        Write,
        Stop,
        Exit,
        Close,
        ListPorts,
    };
    enum class Answer
    {
        Start,  // run it
        Stop,   // stop the running read or write
        Refuse, // say a read or write is running
        Ignore,
        Accept, // the close of a program that is ending
    };
    Answer admit(Request request) const;

    // Configures MSComm1 from the stored settings, opens the port, says so and lets the tracker
    // settle. False, with the reason in the status, when the port cannot be opened or dropped.
    bool START();

    // The one opener of START and the write: MSComm1 set up from the stored settings and opened.
    bool openPort();
    void closePort();

    void OnSerialEvent(int code);
    // What came before a wait ended, through the receive path before the wait's outcome is
    // judged: a wait ends at its deadline, and the data event of bytes that came in its last
    // moment may not have run. Nothing waits here and no event is handled.
    void takeArrived();
    // The port closed by itself while open, whether or not its report of it has come yet.
    bool lineDropped() const;
    void reportDrop();
    // What reportDrop says: the port that failed, and why.
    QString dropMessage() const;
    void stopRead();
    void setStatus(const QString &text);
    Error finish(Error error);
    Error fail(Error error, const QString &status);
    Error refuse();
    // A sequence that held the port ends: the buttons back (a dropped line said first), unless
    // the program is ending.
    Error endHere(Error error);
    Error endWrite(const WriteOutcome &outcome, const QString &port);
    // A read or write that succeeded on the port, kept: the settings in the history, and what
    // the tracker holds now remembered. Why the history could not keep it, to be said once.
    QString keepInHistory(bool written, const QString &port);
    bool runExit(const QString &question);
    void backToIdle();
    QString chosenPort();

    // The port and the line settings, stored for START and the exit.
    LineSettings m_lineSettings;
    History *m_history = nullptr;
    PortResolver &m_ports;
    FieldAccess &m_fields;
    SessionView &m_view;
    Storage m_storage;
    SerialControl MSComm1;
    ReceivePath m_receive;
    quint8 ConnectTry = 0;
    Transfer m_transfer = Transfer::None;
    bool m_exiting = false;
    bool m_ending = false;
    // The port the session opened last is meant to be open: it has not closed it itself.
    bool m_held = false;
    // The failure of the port opened last has been shown.
    bool m_dropReported = false;
    // stop() asked the running write to end at its next pause.
    bool m_stopRequested = false;
    // The report lines counted when "@DISP" went out, while the read waits for its report.
    std::optional<int> m_reportFrom;
    QString m_status;
    Error m_error = Error::None;
    int m_groupsSent = 0;

    friend class SessionProbe;
};
