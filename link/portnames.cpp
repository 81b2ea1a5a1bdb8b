// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portnames.h"

#include "link/inifile.h"

#include <algorithm>
#include <limits>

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

QList<int> scanned()
{
    constexpr int builtIn = ScannedPorts;
    QList<int> numbers;
    for (int n = 1; n <= builtIn; ++n)
        numbers.append(n);
    for (const int n : reported()) {
        if (n > builtIn && !numbers.contains(n))
            numbers.append(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace PortNames
