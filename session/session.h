// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conversation with the tracker, without a window.
//
// What owns what: a Session owns the serial control (MSComm1), the receive path (LineBuffer,
// ConnectedFlag, AckFlag) and the state of the sequence that runs. It borrows the fields
// (FieldAccess, the window's controls or a profile in memory) and a view (SessionView: status,
// buttons, port chooser, a question) from its front end, and reads and writes the settings file
// whose path it is given. config/ supplies what the settings mean (decoding, write groups,
// checks); link/ the port, the settings file and the timed wait.
//
// How a sequence runs: read(), write() and exit() are the front end's buttons. Each runs to its
// end inside the call, pacing the tracker with WaitMs, which keeps handling events. So the
// serial data event (OnSerialEvent) arrives inside those waits and raises the flags the waiting
// sequence looks at, and so does the user's next click: a Stop (read() again), an Exit, or a
// click on another button arrives as a nested call while a sequence waits. Each entry point
// therefore first looks at what is running (a read, a write, an exit) and either refuses with a
// message, stops the running read, or lends the port to the exit. A sequence that finds, after a
// wait, that the program is ending or the line has dropped returns at once without touching the
// port or the status again; a dropped line also cuts the running wait short.

#include "config/fieldaccess.h"
#include "link/serialcontrol.h"
#include "session/receivepath.h"

#include <memory>
#include <QList>
#include <QObject>
#include <QString>

class IniFile;
class SessionView;

class Session : public QObject
{
    Q_OBJECT
public:
    // How the last read, write or exit ended; errorString() is the status it left.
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
    };

    // settingsPath: the program's settings file (DURUzuv.ini). The fields and the view outlive
    // the session.
    Session(QString settingsPath, FieldAccess &fields, SessionView &view,
            QObject *parent = nullptr);
    ~Session() override;

    QString settingsPath() const { return m_settingsPath; }
    // The port used last, as the settings file remembers it (par5).
    QString rememberedPort() const;
    // The ports COM1 to COM16 that open now.
    QList<Port> scanPorts();
    // The same for the given port numbers, such as those beyond 16 that the port map names.
    QList<Port> scanPorts(const QList<int> &numbers);

    // "Read Config": the handshake, then the report into the fields; during a read, a Stop.
    Error read();
    // "Write Config": every setting, paced, then the acknowledgement.
    Error write();
    // For a front end without a Stop button (Ctrl+C of the command line): a running read stops
    // as its Stop does, a running write at its next pause, saying how many groups went out.
    // Either way the port is closed and the sequence returns Error::Stopped.
    void stop();
    // "Exit" and the window's close box: asks, and on yes tells the tracker to leave its set-up
    // mode and emits ended(). True when the program is to end.
    bool exit(const QString &question);

    // An exit has been asked for and not yet answered no, or the program is ending.
    bool exiting() const { return m_exiting || m_ending; }
    bool ending() const { return m_ending; }
    bool busy() const { return m_transfer != Transfer::None; }

    // Records every byte and event of the port from now on (nullptr: none); not owned.
    void setTrace(SerialTrace *trace) { MSComm1.setTrace(trace); }

    Error error() const { return m_error; }
    QString errorString() const { return m_status; }
    // The status as last shown, lines separated by CR LF.
    QString status() const { return m_status; }

    // The design's own steps, for whoever drives them one by one.
    QString ReadINI(const QString &section, const QString &keyName, const QString &fileName) const;
    bool WriteINI(const QString &section, const QString &keyName, const QString &newString,
                  const QString &fileName);
    bool WriteCommSet(const QString &portNo, const QString &baudRate, const QString &stopBits,
                      const QString &parity, const QString &dataBits, const QString &flowControl,
                      const QString &inBuff, const QString &outBuff);
    // Configures MSComm1 from the settings file and opens the port. False, with the reason in
    // the status, when the port cannot be opened.
    bool START();
    void WaitMs(int ms);

signals:
    // The user confirmed the exit and the tracker has been told; the program ends now.
    void ended();

private:
    enum class Transfer
    {
        None,
        Reading,
        Writing
    };

    void OnSerialEvent(int code);
    void onPortFailed();
    void setStatus(const QString &text);
    Error finish(Error error);
    Error fail(Error error, const QString &status);
    void backToIdle();
    QString chosenPort();
    bool openChosenPortForWrite();
    // A setting of the line as START takes it: from the file, or, where the file could not
    // store the last choice, the value that was meant for it.
    QString commSetting(const QString &key) const;
    QString portDevice(int number) const;
    bool stopped() const { return m_ending || m_portFailed; }

    QString m_settingsPath;
    std::unique_ptr<IniFile> m_settingsFile;
    FieldAccess &m_fields;
    SessionView &m_view;
    SerialControl MSComm1;
    ReceivePath m_receive;
    quint8 ConnectTry = 0;
    Transfer m_transfer = Transfer::None;
    bool m_exiting = false;
    bool m_ending = false;
    // The port failed while a sequence held it; the sequence stops quietly and the failure
    // message stays.
    bool m_portFailed = false;
    // stop() asked the running write to end at its next pause.
    bool m_stopRequested = false;
    // The line settings meant for the file when the file would not take them.
    QList<std::pair<QString, QString>> m_unsavedCommSet;
    QString m_status;
    Error m_error = Error::None;
};
