// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/numbers.h"

#include <cmath>
#include <QLocale>

namespace {

// Far beyond every value the tracker knows, but small enough to convert to int safely.
constexpr double largestWhole = 1e6;

} // namespace

// The point is always ".", whatever the machine's locale says.
std::optional<double> readNumber(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    bool seenDigit = false;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            seenDigit = true;
        else if (c == u'.' && !seenPoint)
            seenPoint = true;
        else
            return std::nullopt;
    }
    if (!seenDigit)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<int> wholeNumber(const QString &text)
{
    const auto value = readNumber(text);
    if (!value || std::fabs(*value) > largestWhole)
        return std::nullopt;
    double whole = std::round(*value);
    if (std::fabs(*value - std::trunc(*value)) == 0.5)
        whole = 2.0 * std::round(*value / 2.0);
    return int(whole);
}
