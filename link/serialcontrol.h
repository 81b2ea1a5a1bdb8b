// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QObject>
#include <QString>

class QSerialPort;
class SerialTrace;

// The one place that touches the serial port. It offers what the conversation needs of a serial
// control and nothing more: port number, line settings, flow control, buffer sizes, open,
// close, is open, send text, take all waiting bytes, clear waiting input, and the data event
// on the thread that owns the control.
class SerialControl : public QObject
{
    Q_OBJECT
public:
    enum class Error
    {
        None,
        NoPortNumber, // the port number or name is unusable
        NoSuchDevice,
        Busy,          // held by another program
        Locked,        // a lock file names the port's holder, or is stale and cannot be removed
        NotSerialPort, // the device is a file, a FIFO or a device that is not a terminal
        PermissionDenied,
        Gone,        // failed or unplugged while open
        BadSettings, // line settings, flow control or buffer sizes the port refuses
        Other,
    };

    // Created with port 1, 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control,
    // a 1024-byte receive and a 512-byte send buffer.
    explicit SerialControl(QObject *parent = nullptr);
    ~SerialControl() override;

    void setCommPort(int number);
    int commPort() const;
    // "9600,n,8,1"; false for a text it cannot take.
    bool setSettings(const QString &settings);
    // 0 none, 1 XON/XOFF, 2 RTS/CTS (3, both, is taken as RTS/CTS).
    void setHandshaking(int mode);
    void setInBufferSize(int bytes);
    void setOutBufferSize(int bytes);

    // Maps a port number to a device path; by default the built-in map.
    void setDeviceResolver(std::function<QString(int)> resolver);
    QString devicePath() const; // of the current port number
    // The device the port was last opened on: what failed, even where the number now maps to
    // another device.
    QString openedDevice() const { return m_openedDevice; }

    bool open();
    void close();
    bool isOpen() const;

    // One byte per character (Latin-1). The bytes are on the wire when it returns, so a close
    // right after it loses nothing. False when the port is closed, when a character has no
    // Latin-1 byte (nothing is sent then), or when the line does not take the bytes within
    // twice their line time plus half a second (flow control held, device stuck).
    bool send(const QString &text);
    QByteArray takeInput();
    // Every byte that has come and that no data event has handed on yet, those the system still
    // holds for the port included; taken at once, without waiting and without handling events.
    QByteArray takeArrived();
    void clearInput();

    Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    // What went wrong without naming the port, for a message that names it already.
    QString errorCause() const { return m_errorCause; }
    // With Error::Locked: the lock file, and the process it names that still runs (0 when no
    // process of that number runs: the lock is stale), with the program's name where known.
    QString lockFile() const { return m_lockFile; }
    qint64 lockOwner() const { return m_lockOwner; }
    QString lockOwnerName() const { return m_lockOwnerName; }
    // With Error::PermissionDenied: the group whose members may open the device (empty when none
    // but its owner or root may), and whether this user is listed in it already, which takes
    // effect at the user's next login.
    QString accessGroup() const { return m_accessGroup; }
    bool listedInAccessGroup() const { return m_listedInAccessGroup; }

    // Records every byte and event of the port from now on; nullptr for none. Not owned.
    void setTrace(SerialTrace *trace);

    // Where serial programs leave their lock files (LCK..<device>); /var/lock by default.
    void setLockDirectory(const QString &directory);

signals:
    // Code 2: data received. Raised from the event loop of the thread that owns the control,
    // never inside a send, and only while bytes wait.
    void commEvent(int code);
    // The port failed while open (cable pulled, device gone); it has been closed. Raised once,
    // from the event loop; isOpen() is false from the first error on.
    void failed();

private:
    void setError(Error error, const QString &reason, const QString &cause = {});
    QString portLabel() const;
    bool validSettings(QString *problem) const;
    bool openDevice();
    bool transmit(const QByteArray &bytes);
    bool applySettings();
    void onReadyRead();
    void onPortError(int error);
    void finishFailure();
    void newPort();
    void closePort();

    // What differs by system, in serialcontrol_unix.cpp and serialcontrol_windows.cpp.
    // False, with the error set, when the device is plainly missing or no serial port; checked
    // before an open, which would otherwise leave lock files or wait.
    bool checkDevice(const QString &device);
    // True, with the error set, when a refused open is the user's lack of rights to the device
    // rather than another program holding it.
    bool explainNoAccess(const QString &device);
    // True, with the error set, when a failed open met something that is no serial port.
    bool explainNotSerial(const QString &device);
    // True when no lock file of another process stands in the way of opening the port. A lock
    // whose process has ended is removed where this user may, as serial programs do; one that
    // stays is reported, so that the user learns which file to delete.
    bool checkLock(bool removeStale);
    // Waits until the driver has put the bytes of a send on the line, so that a close right
    // after it loses nothing. Bounded by the line time of `sent` bytes: a stopped line fails the
    // send and its bytes are discarded. An interrupt (Ctrl+C) ends it at once, as a failure.
    bool drain(qint64 sent);
    // The closed QSerialPort is done with: freed, or kept where the system may still complete
    // its cancelled operations into it.
    void retirePort();

    QSerialPort *m_port = nullptr;
    int m_number = 1;
    // Line settings as QSerialPort's enum values.
    qint32 m_baudRate = 9600;
    int m_parity = 0;
    int m_dataBits = 8;
    int m_stopBits = 1;
    QString m_settingsText = QStringLiteral("9600,n,8,1");
    int m_handshaking = 0;
    int m_inBufferSize = 1024;
    int m_outBufferSize = 512;
    bool m_eventPending = false;
    bool m_gone = false; // failed while open; closed on the next turn of the event loop
    QString m_openLabel; // the port as opened, for messages after its number changed
    QString m_openedDevice;
    std::function<QString(int)> m_resolver;
    Error m_error = Error::None;
    QString m_errorString;
    QString m_errorCause;
    QString m_lockDirectory = QStringLiteral("/var/lock");
    QString m_lockFile;
    qint64 m_lockOwner = 0;
    QString m_lockOwnerName;
    QString m_accessGroup;
    bool m_listedInAccessGroup = false;
    SerialTrace *m_trace = nullptr;
};
