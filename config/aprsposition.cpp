// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/aprsposition.h"

#include <cmath>
#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace AprsPosition {

namespace {

// "!" DDMM.mm N table DDDMM.mm E code: the part every position has.
constexpr qsizetype BaseLength = 20;
constexpr qsizetype PhgLength = 7; // "PHG" and four digits
// Angles are counted in hundredths of a minute, the finest step the text can hold: 35.00' is 3500,
// and 3500 / 6000 is 0.58333 degrees.
constexpr int HundredthsPerDegree = 60 * 100;

Text problem(const QString &chinese, const QString &english)
{
    return {chinese, english};
}

// Only the ASCII digits count. QChar's own test also takes digits of other scripts, for which
// subtracting '0' would not give the digit's value.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whole degrees and hundredths of a minute from "DDMM.mm" (or "DDDMM.mm"), or nothing when the
// characters are not in that form.
std::optional<std::pair<int, int>> readAngle(QStringView text, int degreeDigits)
{
    // Five characters follow the degrees, "MM.mm", with the point third among them: for two degree
    // digits the length is 7 and the point is at index 4.
    if (text.size() != degreeDigits + 5 || text.at(degreeDigits + 2) != u'.')
        return std::nullopt;
    int degrees = 0;
    int hundredths = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == degreeDigits + 2)
            continue;
        if (!isDigit(text.at(i)))
            return std::nullopt;
        const int digit = text.at(i).unicode() - u'0';
        // Minutes and their hundredths run together into one number, as the point is skipped:
        // "3035.00" gives 30 and 3500. No range is checked here, so "3099.99" gives 30 and 9999,
        // and the caller has to refuse it.
        if (i < degreeDigits)
            degrees = degrees * 10 + digit;
        else
            hundredths = hundredths * 10 + digit;
    }
    return std::pair{degrees, hundredths};
}

QString angleText(int degrees, int hundredths, QChar hemisphere)
{
    // Both minute parts are padded to two digits, so 5 hundredths shows as 00.05 and not as 0.5.
    return u"%1°%2.%3' %4"_s.arg(degrees)
        .arg(hundredths / 100, 2, 10, QChar(u'0'))
        .arg(hundredths % 100, 2, 10, QChar(u'0'))
        .arg(hemisphere);
}

QString decimalText(double value)
{
    // The C locale keeps the point as decimal sign whatever the user's language. One hundredth of
    // a minute is about 0.00017 degrees, so five decimals keep neighbouring positions apart.
    return QLocale::c().toString(value, 'f', 5);
}

// The hundredths of a minute nearest to a decimal angle, as the text holds them.
std::pair<int, int> toDegreesAndHundredths(double value)
{
    // Rounding the total before splitting it lets the carry reach the degrees: 29.99999 becomes
    // 180000, thus 30 and 0, where rounding the minutes alone would give 29 degrees and 60.00
    // minutes. The sign is dropped here; compose turns it into the hemisphere letter.
    const long long total = std::llround(std::fabs(value) * HundredthsPerDegree);
    return {int(total / HundredthsPerDegree), int(total % HundredthsPerDegree)};
}

QString characterNumber(qsizetype index)
{
    return QString::number(index + 1);
}

} // namespace

double Position::latitude() const
{
    // The divisor is made a double because an integer division would always give 0 for minutes
    // below 60. 30 degrees and 3500 hundredths give 30.58333.
    const double value = latitudeDegrees + latitudeHundredths / double(HundredthsPerDegree);
    return north == u'S' ? -value : value;
}

double Position::longitude() const
{
    const double value = longitudeDegrees + longitudeHundredths / double(HundredthsPerDegree);
    return east == u'W' ? -value : value;
}

bool isSymbolTable(QChar c)
{
    return c == u'/' || c == u'\\' || isDigit(c) || (c >= u'A' && c <= u'Z');
}

bool isSymbolCode(QChar c)
{
    // The space lies just below '!' and is refused, as are control characters and everything
    // beyond ASCII.
    return c >= u'!' && c <= u'~';
}

// Checks the text from left to right and returns at the first problem, so the message names the
// leftmost fault. The position is filled along the way but handed out only at the two successful
// returns: after the base part, or after a complete PHG.
Reading read(const QString &text)
{
    if (text.isEmpty())
        return {std::nullopt, problem(u"位置为空"_s, u"the position is empty"_s)};
    // "=" is accepted like "!", but Position does not record which one stood there, so compose
    // writes "!" for both.
    if (text.at(0) != u'!' && text.at(0) != u'=')
        return {std::nullopt,
                problem(u"位置须以 ! 开头，而不是 %1"_s.arg(text.at(0)),
                        u"a position begins with \"!\", not \"%1\""_s.arg(text.at(0)))};
    // This guards the fixed indexes used below, up to at(19). Longer texts pass here, and what
    // follows the base part is judged at the end.
    if (text.size() < BaseLength)
        return {std::nullopt,
                problem(u"太短：%1个字符，位置至少需要%2个"_s.arg(text.size()).arg(BaseLength),
                        u"too short: %1 characters, a position has at least %2"_s.arg(text.size())
                            .arg(BaseLength))};

    Position position;
    const auto latitude = readAngle(QStringView(text).mid(1, 7), 2);
    if (!latitude)
        return {std::nullopt,
                problem(u"纬度（第2-8个字符）应为 DDMM.mm：%1"_s.arg(text.mid(1, 7)),
                        u"the latitude (characters 2-8) is not DDMM.mm: %1"_s.arg(text.mid(1, 7)))};
    std::tie(position.latitudeDegrees, position.latitudeHundredths) = *latitude;
    // readAngle has vouched only for digits. 6000 hundredths would be a full 60 minutes, and 90
    // degrees is allowed only with no minutes: "9000.00" passes and "9000.01" does not.
    if (position.latitudeHundredths >= 6000 || position.latitudeDegrees > 90 ||
        (position.latitudeDegrees == 90 && position.latitudeHundredths > 0))
        return {std::nullopt,
                problem(u"纬度超出范围（0-90度，分0-59.99）：%1"_s.arg(text.mid(1, 7)),
                        u"the latitude is out of range (0-90 degrees, minutes 0-59.99): %1"_s.arg(
                            text.mid(1, 7)))};
    position.north = text.at(8);
    if (position.north != u'N' && position.north != u'S')
        return {std::nullopt, problem(u"第9个字符应为 N 或 S，而不是 %1"_s.arg(position.north),
                                      u"character 9 is N or S, not \"%1\""_s.arg(position.north))};
    position.symbolTable = text.at(9);
    if (!isSymbolTable(position.symbolTable))
        return {std::nullopt,
                problem(u"第10个字符应为符号表 / 或 \\（或叠加字符0-9、A-Z），而不是 %1"_s.arg(
                            position.symbolTable),
                        u"character 10 is the symbol table, / or \\ (or an overlay 0-9, A-Z), "
                        u"not \"%1\""_s.arg(position.symbolTable))};
    const auto longitude = readAngle(QStringView(text).mid(10, 8), 3);
    if (!longitude)
        return {std::nullopt,
                problem(u"经度（第11-18个字符）应为 DDDMM.mm：%1"_s.arg(text.mid(10, 8)),
                        u"the longitude (characters 11-18) is not DDDMM.mm: %1"_s.arg(
                            text.mid(10, 8)))};
    std::tie(position.longitudeDegrees, position.longitudeHundredths) = *longitude;
    // The same limits as for the latitude, with 180 as the last whole degree: "18000.00" passes
    // and "18000.01" does not.
    if (position.longitudeHundredths >= 6000 || position.longitudeDegrees > 180 ||
        (position.longitudeDegrees == 180 && position.longitudeHundredths > 0))
        return {std::nullopt,
                problem(u"经度超出范围（0-180度，分0-59.99）：%1"_s.arg(text.mid(10, 8)),
                        u"the longitude is out of range (0-180 degrees, minutes 0-59.99): %1"_s.arg(
                            text.mid(10, 8)))};
    position.east = text.at(18);
    if (position.east != u'E' && position.east != u'W')
        return {std::nullopt, problem(u"第19个字符应为 E 或 W，而不是 %1"_s.arg(position.east),
                                      u"character 19 is E or W, not \"%1\""_s.arg(position.east))};
    position.symbolCode = text.at(19);
    if (!isSymbolCode(position.symbolCode))
        return {std::nullopt,
                problem(u"第20个字符应为符号代码（可打印的ASCII字符）"_s,
                        u"character 20 is the symbol code, a printable ASCII character"_s)};

    const QStringView rest = QStringView(text).mid(BaseLength);
    if (rest.isEmpty())
        return {position, {}};
    // Tested before the length, so that "PH" is reported as unknown text and only something like
    // "PHG12" as lacking digits.
    if (!rest.startsWith(u"PHG"))
        return {
            std::nullopt,
            problem(u"符号之后只能是 PHGphgd（第%1个字符起）"_s.arg(characterNumber(BaseLength)),
                    u"after the symbol only PHGphgd may follow (from character %1)"_s.arg(
                        characterNumber(BaseLength)))};
    if (rest.size() < PhgLength)
        return {std::nullopt, problem(u"PHG 需要四位数字"_s, u"PHG needs four digits"_s)};
    // Past both length tests rest has exactly seven characters, which keeps at(3 + i) below within
    // bounds.
    if (rest.size() > PhgLength)
        return {std::nullopt,
                problem(u"太长：PHG 之后还有%1个字符"_s.arg(rest.size() - PhgLength),
                        u"too long: %1 characters after the PHG"_s.arg(rest.size() - PhgLength))};
    int digits[4];
    for (int i = 0; i < 4; ++i) {
        const QChar c = rest.at(3 + i);
        if (!isDigit(c))
            return {std::nullopt,
                    problem(u"PHG 的第%1位应为数字，而不是 %2"_s.arg(i + 1).arg(c),
                            u"PHG digit %1 is not a digit: \"%2\""_s.arg(i + 1).arg(c))};
        digits[i] = c.unicode() - u'0';
    }
    // The other three digits may be 0 to 9. The directivity counts steps of 45 degrees, so 8 is
    // already the full 360 and a 9 would give 405.
    if (digits[3] > 8)
        return {std::nullopt, problem(u"PHG 的方向（第4位）应为0-8"_s,
                                      u"the PHG directivity (digit 4) is 0 to 8"_s)};
    // The digits follow the order of Phg's members. "PHG1010" gives power 1, height 0, gain 1 and
    // directivity 0: 1 W, 10 ft, 1 dB, omnidirectional.
    position.phg = Phg{digits[0], digits[1], digits[2], digits[3]};
    return {position, {}};
}

// Checks nothing itself and expects values within the ranges that read enforces.
Text describe(const Position &position)
{
    const QString latitude =
        angleText(position.latitudeDegrees, position.latitudeHundredths, position.north);
    const QString longitude =
        angleText(position.longitudeDegrees, position.longitudeHundredths, position.east);
    const QString decimal =
        decimalText(position.latitude()) + u", "_s + decimalText(position.longitude());
    const QString table = position.symbolTable == u'/'    ? u"/"_s
                          : position.symbolTable == u'\\' ? u"\\"_s
                                                          : QString(position.symbolTable);
    Text text;
    text.chinese = u"纬度 %1，经度 %2（%3）\n符号：表 %4，代码 %5"_s.arg(
        latitude, longitude, decimal, table, position.symbolCode);
    text.english = u"latitude %1, longitude %2 (%3)\nsymbol: table %4, code %5"_s.arg(
        latitude, longitude, decimal, table, position.symbolCode);
    if (position.phg) {
        const Phg &phg = *position.phg;
        // An empty string marks omnidirectional for both languages below; north comes out as 360,
        // never as 0.
        const QString direction = phg.directivity == 0 ? QString() : QString::number(phg.degrees());
        // A foot is 0.3048 metres; shown without decimals, 10 ft reads as 3 m.
        const double metres = phg.feet() * 0.3048;
        text.chinese += u"\nPHG：功率 %1 W，天线高 %2 ft（%3 m），增益 %4 dB，%5"_s.arg(phg.watts())
                            .arg(phg.feet())
                            .arg(QLocale::c().toString(metres, 'f', 0))
                            .arg(phg.gain)
                            .arg(direction.isEmpty() ? u"全向"_s : u"方向 %1°"_s.arg(direction));
        text.english += u"\nPHG: power %1 W, height %2 ft (%3 m), gain %4 dB, %5"_s.arg(phg.watts())
                            .arg(phg.feet())
                            .arg(QLocale::c().toString(metres, 'f', 0))
                            .arg(phg.gain)
                            .arg(direction.isEmpty() ? u"omnidirectional"_s
                                                     : u"directed to %1°"_s.arg(direction));
    }
    return text;
}

QString compose(double latitude, double longitude, QChar symbolTable, QChar symbolCode,
                std::optional<Phg> phg)
{
    // The finiteness tests are needed because each comparison with a NaN is false, so the range
    // tests alone would let it through.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0 ||
        std::fabs(longitude) > 180.0 || !isSymbolTable(symbolTable) || !isSymbolCode(symbolCode))
        return {};
    if (phg && (phg->power < 0 || phg->power > 9 || phg->height < 0 || phg->height > 9 ||
                phg->gain < 0 || phg->gain > 9 || phg->directivity < 0 || phg->directivity > 8))
        return {};
    // With the range checked first, rounding can reach at most 90 degrees and no minutes, which
    // read accepts.
    const auto [latDegrees, latHundredths] = toDegreesAndHundredths(latitude);
    const auto [lonDegrees, lonHundredths] = toDegreesAndHundredths(longitude);
    // A value that rounds to nothing takes the hemisphere of the equator's and the meridian's
    // north and east, so that "-0.000001" reads back as it is written.
    const bool south = latitude < 0 && (latDegrees > 0 || latHundredths > 0);
    const bool west = longitude < 0 && (lonDegrees > 0 || lonHundredths > 0);
    // The width only fills up with zeros and never cuts, so the fixed length of the text rests on
    // the range checks above.
    const auto pad = [](int n, int width) { return u"%1"_s.arg(n, width, 10, QChar(u'0')); };
    // For example 30.5833 gives 183500 hundredths, split into 30 and 3500 and written "3035.00N";
    // 114.2833 gives 685700, written "11417.00E".
    QString text = u"!"_s + pad(latDegrees, 2) + pad(latHundredths / 100, 2) + u'.' +
                   pad(latHundredths % 100, 2) + QChar(south ? u'S' : u'N') + symbolTable +
                   pad(lonDegrees, 3) + pad(lonHundredths / 100, 2) + u'.' +
                   pad(lonHundredths % 100, 2) + QChar(west ? u'W' : u'E') + symbolCode;
    if (phg)
        text += u"PHG"_s + pad(phg->power, 1) + pad(phg->height, 1) + pad(phg->gain, 1) +
                pad(phg->directivity, 1);
    return text;
}

std::optional<std::pair<double, double>> readCoordinates(const QString &text)
{
    // A comma always separates the two numbers and is never a decimal sign: "30,114" is 30 and
    // 114, while "30,5 114,2" does not match. At least one digit must stand on each side of a
    // point.
    static const QRegularExpression pattern(
        uR"(^\s*([+-]?\d{1,3}(?:\.\d+)?)\s*(?:,\s*|\s+)([+-]?\d{1,3}(?:\.\d+)?)\s*$)"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool latOk = false;
    bool lonOk = false;
    const double latitude = QLocale::c().toDouble(match.captured(1), &latOk);
    const double longitude = QLocale::c().toDouble(match.captured(2), &lonOk);
    // The pattern lets up to three whole digits through, so the limits are checked here. A swapped
    // pair such as "114.28, 30.58" is refused because its first number exceeds 90.
    if (!latOk || !lonOk || std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0)
        return std::nullopt;
    return std::pair{latitude, longitude};
}

} // namespace AprsPosition
