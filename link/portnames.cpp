// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portnames.h"

#include "link/inifile.h"

#include <limits>

#ifdef Q_OS_WIN
#include <QSerialPortInfo>

#include <algorithm>
#endif

namespace PortNames {

QString name(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

QString applyRule(const QString &chooserText)
{
    return chooserText.startsWith(u"COM") ? chooserText : QStringLiteral("COM1");
}

std::optional<int> number(const QString &portName)
{
    // Blanks around the number are tolerated, as a hand-edited file may hold them; a sign, a
    // fraction or anything else is not a port number.
    const QString digits = portName.mid(3).trimmed();
    if (digits.isEmpty())
        return {};
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return {};
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || n > std::numeric_limits<qint16>::max())
        return {};
    return n;
}

QString device(int n, const IniFile *settings)
{
    if (n < 1)
        return {};
#ifdef Q_OS_WIN
    Q_UNUSED(settings);
    return name(n);
#else
    if (settings) {
        const QString mapped = settings->read(QStringLiteral("PortMap"), name(n));
        if (!mapped.isEmpty())
            return mapped;
    }
    if (n <= 8)
        return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
    if (n <= 12)
        return QStringLiteral("/dev/ttyACM%1").arg(n - 9);
    if (n <= 16)
        return QStringLiteral("/dev/ttyS%1").arg(n - 13);
    return {};
#endif
}

bool namesAreDevices()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QList<int> scanned()
{
    constexpr int builtIn = ScannedPorts;
    QList<int> numbers;
    for (int n = 1; n <= builtIn; ++n)
        numbers.append(n);
#ifdef Q_OS_WIN
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        const QString name = info.portName().toUpper();
        const auto n = name.startsWith(u"COM") ? number(name) : std::nullopt;
        if (n && *n > builtIn && !numbers.contains(*n))
            numbers.append(*n);
    }
    std::sort(numbers.begin(), numbers.end());
#endif
    return numbers;
}

} // namespace PortNames
