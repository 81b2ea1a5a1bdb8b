#include "link/serialcontrol.h"

#include <QSerialPort>

SerialControl::SerialControl(QObject *parent) : QObject(parent), m_port(new QSerialPort(this)) {}
SerialControl::~SerialControl() = default;
void SerialControl::setCommPort(int number) { m_number = number; }
int SerialControl::commPort() const { return m_number; }
bool SerialControl::setSettings(const QString &) { return true; }
void SerialControl::setHandshaking(int) {}
void SerialControl::setInBufferSize(int bytes) { m_inBufferSize = bytes; }
void SerialControl::setOutBufferSize(int bytes) { m_outBufferSize = bytes; }
void SerialControl::setDeviceResolver(std::function<QString(int)> resolver)
{
    m_resolver = std::move(resolver);
}
QString SerialControl::devicePath() const { return {}; }
bool SerialControl::open() { return false; }
void SerialControl::close() {}
bool SerialControl::isOpen() const { return false; }
bool SerialControl::send(const QString &) { return false; }
QByteArray SerialControl::takeInput() { return {}; }
void SerialControl::clearInput() {}
void SerialControl::setError(Error error, const QString &reason)
{
    m_error = error;
    m_errorString = reason;
}
