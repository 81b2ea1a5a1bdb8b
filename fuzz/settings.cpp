// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file in memory: any contents, a read of any key, a write of one key.

#include "link/inifile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

namespace {

struct Line
{
    QByteArray text; // up to its LF, a CR before it included
    bool ended;      // whether an LF follows
};

// Split on its own, so that the check does not share the parser it checks.
std::vector<Line> lines(const QByteArray &bytes)
{
    std::vector<Line> result;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            result.push_back({bytes.mid(start), false});
            break;
        }
        result.push_back({bytes.mid(start, lf - start), true});
        start = lf + 1;
    }
    return result;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The lines before the write, in order, are all in the lines after it, byte for byte; the write
// owns one changed line, one inserted line, or a section header and its key appended at the
// end. A last line without an end may gain one.
void checkOnlyOwnedLinesChanged(const std::vector<Line> &before, const std::vector<Line> &after)
{
    const size_t added = after.size() - before.size();
    check(after.size() >= before.size() && added <= 2);
    size_t a = 0;
    size_t owned = 0;
    for (size_t b = 0; b < before.size(); ++b, ++a) {
        const bool last = b + 1 == before.size();
        const auto same = [&](const Line &x) {
            if (last && !before[b].ended && x.ended)
                return x.text == before[b].text || x.text == before[b].text + '\r';
            return x.text == before[b].text && x.ended == before[b].ended;
        };
        if (same(after[a]))
            continue;
        ++owned;
        if (added == 1 && a + 1 < after.size() && same(after[a + 1]))
            ++a; // a line inserted here
        else
            check(added == 0 && after[a].ended == before[b].ended); // the key's line changed
    }
    check(owned <= 1);
    check(added != 2 || owned == 0);
}

// Names count as the same without regard to case, white space around them, or a UTF-8 mark
// (taken generously: two names the file may tell apart are then merely not compared).
bool sameName(QString a, QString b)
{
    a.remove(QChar(0xfeff));
    b.remove(QChar(0xfeff));
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool holdsVerbatim(const QString &value)
{
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    return value == value.trimmed() && !quoted && value.size() <= 254;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = QString::fromStdString(input.ConsumeRandomLengthString(24));
    const QString key = QString::fromStdString(input.ConsumeRandomLengthString(24));
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(300));
    const QString otherSection = QString::fromStdString(input.ConsumeRandomLengthString(24));
    const QString otherKey = QString::fromStdString(input.ConsumeRandomLengthString(24));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray content(rest.data(), qsizetype(rest.size()));

    IniDocument document(content);
    check(document.toBytes() == content);
    const QString otherBefore = document.value(otherSection, otherKey);
    check(otherBefore.size() <= 254);

    if (!document.setValue(section, key, value)) {
        check(document.toBytes() == content);
        return 0;
    }
    const QByteArray written = document.toBytes();
    checkOnlyOwnedLinesChanged(lines(content), lines(written));

    const IniDocument reread(written);
    if (holdsVerbatim(value))
        check(reread.value(section, key) == value);
    const bool sameKey = sameName(otherSection, section) && sameName(otherKey, key);
    if (!sameKey)
        check(reread.value(otherSection, otherKey) == otherBefore);
    return 0;
}
