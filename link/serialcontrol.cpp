// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serialcontrol.h"

#include "link/portnames.h"
#include "link/sendbound.h"
#include "link/serialtrace.h"

#include <QElapsedTimer>
#include <QSerialPort>

// Drives one serial port: settings are checked and kept while it is closed, then applied when
// open() succeeds. Sending blocks until the bytes are out or a time limit passes, while arriving
// bytes are announced by a queued commEvent(2) and fetched with takeInput(). A port error sets
// m_gone at once, which makes isOpen() false, and the closing and the failed() signal follow from
// the event loop. Setters that change the port number, buffer sizes or resolver do not touch a
// port that is already open.
SerialControl::SerialControl(QObject *parent) : QObject(parent)
{
    newPort();
}

// Goes through closePort() and not close(), so no closing entry reaches the trace.
SerialControl::~SerialControl()
{
    closePort();
}

void SerialControl::newPort()
{
    m_port = new QSerialPort(this);
    connect(m_port, &QSerialPort::readyRead, this, &SerialControl::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onPortError(error); });
}

// Asks the QSerialPort itself, not isOpen(): a port marked as gone still has to be closed.
void SerialControl::closePort()
{
    if (!m_port->isOpen())
        return;
    m_port->close();
    retirePort();
}

void SerialControl::setCommPort(int number)
{
    m_number = number;
}

int SerialControl::commPort() const
{
    return m_number;
}

// Takes text such as "9600,n,8,1". All four parts are parsed before the first is stored, so a
// refused text leaves the earlier settings whole. On a closed port, true means only that the text
// was understood; the device can still refuse the values in open().
bool SerialControl::setSettings(const QString &settings)
{
    const QStringList parts = settings.split(u',');
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return false;

    const QString parityText = parts[1].trimmed().toLower();
    QSerialPort::Parity parity;
    if (parityText == u"n")
        parity = QSerialPort::NoParity;
    else if (parityText == u"e")
        parity = QSerialPort::EvenParity;
    else if (parityText == u"o")
        parity = QSerialPort::OddParity;
    else if (parityText == u"m")
        parity = QSerialPort::MarkParity;
    else if (parityText == u"s")
        parity = QSerialPort::SpaceParity;
    else
        return false;

    const int dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || dataBits < 5 || dataBits > 8)
        return false;

    const QString stopText = parts[3].trimmed();
    QSerialPort::StopBits stopBits;
    if (stopText == u"1")
        stopBits = QSerialPort::OneStop;
    else if (stopText == u"1.5")
        stopBits = QSerialPort::OneAndHalfStop;
    else if (stopText == u"2")
        stopBits = QSerialPort::TwoStop;
    else
        return false;

    m_baudRate = baud;
    m_parity = parity;
    m_dataBits = dataBits;
    m_stopBits = stopBits;
    m_settingsText = settings.trimmed();
    return !isOpen() || applySettings();
}

void SerialControl::setHandshaking(int mode)
{
    m_handshaking = mode;
    if (isOpen())
        applySettings();
}

void SerialControl::setInBufferSize(int bytes)
{
    m_inBufferSize = bytes;
}

void SerialControl::setOutBufferSize(int bytes)
{
    m_outBufferSize = bytes;
}

void SerialControl::setDeviceResolver(std::function<QString(int)> resolver)
{
    m_resolver = std::move(resolver);
}

// Worked out anew at each call from the current number. Without a resolver the built-in map is
// asked with no settings file, so no PortMap entry counts.
QString SerialControl::devicePath() const
{
    return m_resolver ? m_resolver(m_number) : PortNames::device(m_number, nullptr);
}

QString SerialControl::portLabel() const
{
    const QString device = devicePath();
    const QString name = PortNames::name(m_number);
    // COM1 on /dev/ttyUSB0 reads "COM1 (/dev/ttyUSB0)"; where the device is the name itself, or
    // there is none, the name stands alone.
    return device.isEmpty() || device == name ? name : QStringLiteral("%1 (%2)").arg(name, device);
}

// Reports the first value out of range; on success `problem` is left as it was. It must not be
// null.
bool SerialControl::validSettings(QString *problem) const
{
    if (m_handshaking < 0 || m_handshaking > 3)
        *problem = tr("flow control %1 is not 0 to 3").arg(m_handshaking);
    else if (m_inBufferSize <= 0)
        *problem = tr("receive buffer size %1 is not positive").arg(m_inBufferSize);
    else if (m_outBufferSize <= 0)
        *problem = tr("send buffer size %1 is not positive").arg(m_outBufferSize);
    else
        return true;
    return false;
}

bool SerialControl::applySettings()
{
    // Modes 2 and 3 both become hardware flow control.
    const QSerialPort::FlowControl flow = m_handshaking == 0   ? QSerialPort::NoFlowControl
                                          : m_handshaking == 1 ? QSerialPort::SoftwareControl
                                                               : QSerialPort::HardwareControl;
    m_port->setReadBufferSize(m_inBufferSize);
    // Stops at the first setting the port refuses, so the port's error text, which openDevice()
    // puts in its message, is about that one.
    return m_port->setBaudRate(m_baudRate) &&
           m_port->setParity(static_cast<QSerialPort::Parity>(m_parity)) &&
           m_port->setDataBits(static_cast<QSerialPort::DataBits>(m_dataBits)) &&
           m_port->setStopBits(static_cast<QSerialPort::StopBits>(m_stopBits)) &&
           m_port->setFlowControl(flow);
}

void SerialControl::setTrace(SerialTrace *trace)
{
    m_trace = trace;
}

bool SerialControl::open()
{
    if (isOpen()) {
        setError(Error::Other, tr("%1 is already open").arg(portLabel()), tr("it is already open"));
        return false;
    }
    if (m_trace)
        m_trace->opening();
    const bool opened = openDevice();
    // m_openLabel is set only by a successful openDevice(); after a failure it may still name an
    // earlier port, so the failure entry relies on the error text.
    if (m_trace && opened)
        m_trace->opened(m_openLabel, m_settingsText, m_handshaking);
    else if (m_trace)
        m_trace->failed({}, m_errorString);
    return opened;
}

bool SerialControl::openDevice()
{
    closePort(); // failed earlier and not yet closed
    setError(Error::None, {});
    // Also disarms a finishFailure() still queued from the earlier failure: it finds the flag down
    // and returns, instead of closing the port opened here.
    m_gone = false;
    m_eventPending = false;

    const QString device = devicePath();
    if (m_number < 1 || device.isEmpty()) {
        setError(Error::NoPortNumber, tr("COM%1 has no serial device").arg(m_number));
        return false;
    }
    QString problem;
    if (!validSettings(&problem)) {
        setError(Error::BadSettings, tr("%1: %2").arg(portLabel(), problem));
        return false;
    }

    if (!checkDevice(device) || !checkLock(true))
        return false;

    m_port->setPortName(device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QString reason = m_port->errorString();
        switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            setError(Error::NoSuchDevice, tr("%1: no such device").arg(portLabel()));
            break;
        case QSerialPort::PermissionError:
            // The same error code covers a device this user may not open and one that another
            // program holds (its lock file or exclusive mode).
            if (!explainNoAccess(device) && checkLock(false))
                setError(Error::Busy, tr("%1 is in use by another program").arg(portLabel()));
            break;
        default:
            if (!explainNotSerial(device))
                setError(Error::Other, tr("%1 cannot be opened: %2").arg(portLabel(), reason),
                         reason);
            break;
        }
        closePort();
        return false;
    }
    if (!applySettings()) {
        setError(Error::BadSettings, tr("%1 refuses the settings %2 with flow control %3: %4")
                                         .arg(portLabel(), m_settingsText)
                                         .arg(m_handshaking)
                                         .arg(m_port->errorString()));
        closePort();
        return false;
    }
    m_port->clearError();
    // Kept from the moment of opening, because setCommPort() may change the number while the port
    // is open, and later messages must still name this port.
    m_openLabel = portLabel();
    m_openedDevice = device;
    return true;
}

void SerialControl::close()
{
    if (!m_port->isOpen())
        return;
    closePort();
    if (m_trace)
        m_trace->closed(m_openLabel);
}

bool SerialControl::isOpen() const
{
    return m_port->isOpen() && !m_gone;
}

bool SerialControl::send(const QString &text)
{
    if (!isOpen())
        return false;
    // The whole text is checked before a byte goes out, so a refused text is never sent in part.
    // Characters up to U+00FF go out as one byte of the same value; U+0100 is refused.
    for (const QChar c : text) {
        if (c.unicode() > 0xff) {
            setError(Error::Other, tr("\"%1\" has a character that is not one byte").arg(text));
            if (m_trace)
                m_trace->failed({}, tr("not sent: ") + m_errorString);
            return false;
        }
    }
    const QByteArray bytes = text.toLatin1();
    const qint64 startedMs = m_trace ? m_trace->elapsed() : 0;
    const bool whole = transmit(bytes);
    if (m_trace)
        m_trace->sent(bytes, whole, startedMs);
    return whole;
}

bool SerialControl::transmit(const QByteArray &bytes)
{
    if (m_port->write(bytes) != bytes.size())
        return false;

    // QSerialPort writes only when events are processed; push the bytes out here instead, so
    // that no other handler runs inside a send.
    QElapsedTimer clock;
    clock.start();
    // Counts everything waiting in the port, not just this text. For 96 bytes at 9600 baud the
    // line time is 96 * 10 * 1000 / 9600 + 1 = 101 ms, so 500 + 2 * 101 = 702 ms are allowed.
    const qint64 allowedMs = SendBound::allowedMs(m_port->bytesToWrite(), m_baudRate);
    // An error raised during the wait reaches onPortError(), which sets m_gone, so isOpen() ends
    // the loop.
    while (isOpen() && m_port->bytesToWrite() > 0) {
        // Each wait gets only what is left of the allowance; many small partial writes cannot
        // stretch the total.
        const qint64 left = allowedMs - clock.elapsed();
        if (left <= 0 || !m_port->waitForBytesWritten(int(left)))
            return false;
    }
    return isOpen() && drain(bytes.size());
}

QByteArray SerialControl::takeInput()
{
    if (!isOpen())
        return {};
    const QByteArray bytes = m_port->readAll();
    if (m_trace)
        m_trace->received(bytes);
    return bytes;
}

QByteArray SerialControl::takeArrived()
{
    if (!isOpen())
        return {};
    // A wait of no time moves what the system holds into the port's buffer and returns; where
    // nothing was there it reports a timeout, which is no fault of the port.
    if (!m_port->waitForReadyRead(0) && m_port->error() == QSerialPort::TimeoutError)
        m_port->clearError();
    return m_port->bytesAvailable() > 0 ? takeInput() : QByteArray();
}

void SerialControl::clearInput()
{
    if (!isOpen())
        return;
    // What the port has read already; what still sits in the driver goes unseen.
    if (m_trace)
        m_trace->dropped(m_port->peek(m_port->bytesAvailable()));
    // Comes after the trace has peeked: once cleared, there would be no bytes left to record.
    m_port->clear(QSerialPort::Input);
}

// Raised from a queued call rather than inside readyRead: QSerialPort may read while a send
// waits for its bytes to go out, and a handler must never run inside a send; and a handler
// that waits would otherwise hold back every further readyRead.
void SerialControl::onReadyRead()
{
    // One queued event stands for all the readyRead signals that arrive before it runs.
    if (m_eventPending)
        return;
    m_eventPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the signal, so that bytes arriving while a handler runs can queue an
            // event of their own.
            m_eventPending = false;
            // The port may have closed, or a takeArrived() may have fetched the bytes, since this
            // call was queued.
            if (isOpen() && m_port->bytesAvailable() > 0)
                emit commEvent(2);
        },
        Qt::QueuedConnection);
}

void SerialControl::onPortError(int error)
{
    // Only errors that mean the open device has failed pass. Others, such as the timeout of a wait
    // that found nothing, are left to the method that made the call.
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        break;
    default:
        return;
    }
    // A vanished device raises errors in a flood; the first one closes and reports.
    if (!m_port->isOpen() || m_gone)
        return;
    // Set before anything else here, so that further errors are ignored and isOpen() is false
    // while the port still waits to be closed.
    m_gone = true;
    setError(Error::Gone, tr("%1 failed while open: %2").arg(m_openLabel, m_port->errorString()),
             m_port->errorString());
    if (m_trace)
        m_trace->failed({}, m_errorString);
    // Closed outside QSerialPort's own call chain, which is still running.
    QMetaObject::invokeMethod(this, &SerialControl::finishFailure, Qt::QueuedConnection);
}

void SerialControl::finishFailure()
{
    // The port was opened again before this queued call ran, so the failure no longer concerns it.
    if (!m_gone)
        return;
    closePort();
    // Closed and reset before failed() is emitted, so a handler may call open() straight away.
    m_gone = false;
    if (m_trace)
        m_trace->closed(m_openLabel);
    emit failed();
}

void SerialControl::setLockDirectory(const QString &directory)
{
    m_lockDirectory = directory;
}

// Without a cause of its own, an error uses the full reason as its cause. Access details are
// cleared on every call, so they must be filled in after it; lock details survive only an
// Error::Locked, so they may be set before it.
void SerialControl::setError(Error error, const QString &reason, const QString &cause)
{
    m_error = error;
    m_errorString = reason;
    m_errorCause = cause.isEmpty() ? reason : cause;
    m_accessGroup.clear();
    m_listedInAccessGroup = false;
    if (error != Error::Locked) {
        m_lockFile.clear();
        m_lockOwner = 0;
        m_lockOwnerName.clear();
    }
}
