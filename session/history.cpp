// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/history.h"

#include "config/numbers.h"
#include "link/datafolder.h"
#include "session/messages.h"

#include <algorithm>
#include <numeric>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// Stores a profile as a settings file of its own, with a [History] section describing it, and
// reads such files back. keep() names the file after the station and the UTC second, writes it
// through QSaveFile and then lets bound() thin the folder. bound() judges files by name and size
// alone, through fromName() and toRemove(), while entries() and describe() go by what each file
// holds. Apart from the files, remember() holds a port's latest profile and version in memory.
// m_problem and m_problemTold carry a failure from keep() to problemToTell().
const QString Section = u"History"_s;
const QString KindKey = u"Kind"_s;
const QString TimeKey = u"Time"_s;
const QString VersionKey = u"Version"_s;
const QString PortKey = u"Port"_s;
const QString ReadWord = u"read"_s;
const QString WriteWord = u"write"_s;
// In the file's name, in UTC: names sort as times, and a clock put back an hour repeats none.
const QString NameTimeFormat = u"yyyy-MM-ddTHH-mm-ss"_s;

// "BG5ABC-7_2026-12-17T20-15-03Z.norvo", or "…Z_2.norvo" for the second in the same second.
const QRegularExpression &namePattern()
{
    // Group 1 is the station, 2 the time, 3 the counter, which stays empty for a second's first
    // file. Whatever keep() names must match here, or bound() would not count it.
    static const QRegularExpression pattern(
        u"^(.*)_(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d)Z(?:_(\\d+))?\\.norvo$"_s);
    return pattern;
}

// Leading blanks stay, so they still make two callsigns differ.
QString rightTrimmed(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// A missing key counts as empty, so a profile with neither value gives "-", which fileStation()
// turns into "tracker".
QString stationOf(const Profile &settings)
{
    return settings.value(u"Callsign"_s).value_or(QString()).trimmed() + u'-' +
           settings.value(u"Ssid"_s).value_or(QString()).trimmed();
}

// The station as a file name takes it anywhere: it comes from the tracker.
QString fileStation(const QString &station)
{
    // Only ASCII letters, digits and '-' pass, so no path separator and no '_' gets into the name:
    // "BG5/ABC-7" becomes "BG5ABC-7".
    QString name;
    for (const QChar c : station) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
            c == u'-')
            name += c;
    }
    return name.isEmpty() || name == u"-" ? u"tracker"_s : name;
}

bool sameSetting(const QString &key, const QString &before, const QString &after)
{
    if (key == u"Callsign")
        return rightTrimmed(before) == rightTrimmed(after);
    // Compared by value only when both sides read as numbers; otherwise the spelling decides
    // below.
    if (key == u"Ssid" || key == u"LongitudeOffset" || key == u"LatitudeOffset") {
        const auto a = readNumber(before);
        const auto b = readNumber(after);
        if (a && b)
            return *a == *b;
    }
    return before == after;
}

// The time a file's name gives, a second's later files a millisecond apart; nothing for a file
// the history did not name.
std::optional<std::pair<QString, QDateTime>> fromName(const QString &fileName)
{
    const auto match = namePattern().match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits only; a month 13 passes it and is refused here.
    QDateTime time = QDateTime::fromString(match.captured(2), NameTimeFormat);
    if (!time.isValid())
        return std::nullopt;
    // fromString() takes the text as local time. The same date and clock are relabelled as UTC,
    // not converted.
    time = QDateTime(time.date(), time.time(), QTimeZone::utc());
    // An absent counter reads as 0, so the first file keeps the full second and "_2" lands 2 ms
    // after it.
    return std::pair{match.captured(1), time.addMSecs(match.captured(3).toInt())};
}

} // namespace

QString History::Change::text() const
{
    // One arg() call with three values fills them in a single pass, so a "%1" inside a setting
    // stays as it is.
    return u"%1: \"%2\" → \"%3\""_s.arg(key, before, after);
}

// A variable that is set but empty counts as not set.
QString History::locate(const QString &settingsPath)
{
    const QString chosen = qEnvironmentVariable(FolderVariable);
    if (!chosen.isEmpty())
        return chosen;
    return DataFolder::locate(u"history"_s, settingsPath);
}

History::History(QString folder) : m_folder(std::move(folder)) {}

// Works on a copy, so the caller's profile gains no [History] section. Every failing step returns
// before bound(), so a keep that failed removes no older file.
std::optional<QString> History::keep(const Profile &settings, Kind kind, const QString &version,
                                     const QString &port, const QDateTime &time)
{
    // Cleared before the test for being off, so a disabled history reports no earlier reason.
    m_problem.clear();
    if (!m_enabled)
        return std::nullopt;
    Profile kept = settings;
    kept.setSectionValue(Section, KindKey, kind == Kind::Read ? ReadWord : WriteWord);
    // The fixed offset makes the ISO text carry its zone, as in "2026-12-17T20:15:03+08:00", so
    // describe() gets the same instant in any time zone. The file name of that moment says
    // T12-15-03Z.
    kept.setSectionValue(Section, TimeKey,
                         time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate));
    kept.setSectionValue(Section, VersionKey, version);
    kept.setSectionValue(Section, PortKey, port);

    const QDir dir(m_folder);
    if (!dir.mkpath(u"."_s)) {
        m_problem = u"no folder"_s;
        return std::nullopt;
    }
    const QString stem =
        fileStation(stationOf(settings)) + u'_' + time.toUTC().toString(NameTimeFormat) + u'Z';
    // QSaveFile would replace an existing file on commit, so a free name is sought first: plain,
    // then "_2", "_3" and so on.
    QString path = dir.filePath(stem + QLatin1String(Profile::suffix));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(stem + u'_' + QString::number(n) + QLatin1String(Profile::suffix));
    // What the tracker reported is kept whole: a value wider than a write takes is only a
    // warning in a kept file.
    ProfileError refused;
    const auto bytes = kept.written(Messages::ProgramAndVersion, path, &refused);
    if (!bytes) {
        m_problem = refused.message();
        return std::nullopt;
    }
    QSaveFile file(path);
    // The flush brings out an error such as a full disk while the data is still in the temporary
    // file.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() &&
                         file.flush() && file.error() == QFileDevice::NoError;
    // Taken before cancelWriting(), while it still describes the failed step. After a good write
    // the text means nothing and is replaced or cleared below.
    m_problem = file.errorString();
    if (!written)
        file.cancelWriting();
    // commit() moves the finished file to its name, so a half-written one never appears under it.
    if (!written || !file.commit()) {
        if (written)
            m_problem = file.errorString();
        return std::nullopt;
    }
    m_problem.clear();
    // A success arms problemToTell() again for the next failure.
    m_problemTold = false;
    bound();
    return path;
}

// Several failures in a row are told once, even if their reasons differ.
QString History::problemToTell()
{
    if (m_problem.isEmpty() || m_problemTold)
        return {};
    m_problemTold = true;
    return m_problem;
}

// Ports are keyed in upper case, so "com3" and "COM3" share an entry. An empty version leaves the
// earlier one standing.
void History::remember(const QString &port, const Profile &settings, const QString &version)
{
    m_remembered.insert(port.toUpper(), settings);
    if (!version.isEmpty())
        m_versions.insert(port.toUpper(), version);
}

QString History::rememberedVersion(const QString &port) const
{
    return m_versions.value(port.toUpper());
}

std::optional<Profile> History::remembered(const QString &port) const
{
    const auto it = m_remembered.constFind(port.toUpper());
    if (it == m_remembered.cend())
        return std::nullopt;
    return *it;
}

std::optional<History::Entry> History::describe(const QString &path)
{
    ProfileError error;
    const auto profile = Profile::load(path, &error, nullptr, Profile::Use::Keep);
    if (!profile)
        return std::nullopt;
    const auto kind = profile->sectionValue(Section, KindKey);
    const auto time = profile->sectionValue(Section, TimeKey);
    // An ordinary profile lying in the folder has no such section and is passed over.
    if (!kind || !time || (*kind != ReadWord && *kind != WriteWord))
        return std::nullopt;
    Entry entry;
    entry.path = path;
    entry.kind = *kind == ReadWord ? Kind::Read : Kind::Write;
    entry.time = QDateTime::fromString(*time, Qt::ISODate);
    // Built from the settings, not the file name, which may have lost characters.
    entry.station = stationOf(*profile);
    entry.version = profile->sectionValue(Section, VersionKey).value_or(QString());
    entry.port = profile->sectionValue(Section, PortKey).value_or(QString());
    return entry;
}

QList<History::Entry> History::entries(const QString &station) const
{
    QList<Entry> found;
    const QDir dir(m_folder);
    const QString wanted = station.trimmed();
    for (const QFileInfo &file :
         dir.entryInfoList({u"*"_s + QLatin1String(Profile::suffix)}, QDir::Files)) {
        auto entry = describe(file.filePath());
        if (!entry)
            continue;
        // The added '-' lets "BG5ABC" find "BG5ABC-7" but not "BG5ABCD-7".
        if (!wanted.isEmpty() && entry->station.compare(wanted, Qt::CaseInsensitive) != 0 &&
            !entry->station.startsWith(wanted + u'-', Qt::CaseInsensitive))
            continue;
        found.append(*entry);
    }
    // Stored times are whole seconds, so files can tie. The path then decides, and "…Z_2.norvo"
    // comes before "…Z.norvo".
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        if (a.time != b.time)
            return a.time > b.time;
        return a.path > b.path;
    });
    return found;
}

// A missing value and an empty one count as equal.
QList<History::Change> History::changes(const Profile &before, const Profile &after)
{
    QList<Change> found;
    for (const Profile::Key &key : Profile::keys()) {
        const QString a = before.value(key.name).value_or(QString());
        const QString b = after.value(key.name).value_or(QString());
        if (!sameSetting(key.name, a, b))
            found.append({key.name, a, b});
    }
    return found;
}

// Example with perStation 2 and totalBytes 15, each file 10 bytes: A at times 5, 4, 3 and B at 1.
// A's third goes by count, leaving 30 bytes; B is its station's newest and is skipped; A at 4
// goes, leaving 20. The result is 3, then 4.
QList<int> History::toRemove(const QList<Stored> &files, int perStation, qint64 totalBytes)
{
    QList<int> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    // Newest first: counting from the newest, what lies beyond the bound goes.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return files[a].time > files[b].time; });
    QMap<QString, int> seen;
    QSet<int> removed;
    QSet<int> newest;
    qint64 bytes = 0;
    for (int index : order) {
        const QString station = files[index].station.toUpper();
        const int count = ++seen[station];
        if (count == 1)
            newest.insert(index);
        // Only files that survive the count add to the total the second pass reduces.
        if (count > perStation)
            removed.insert(index);
        else
            bytes += files[index].bytes;
    }
    // Then the oldest of the rest while the whole is too large, the newest of each kept.
    for (auto it = order.crbegin(); it != order.crend() && bytes > totalBytes; ++it) {
        // As each station's newest is skipped, the total may stay above totalBytes.
        if (removed.contains(*it) || newest.contains(*it))
            continue;
        removed.insert(*it);
        bytes -= files[*it].bytes;
    }
    QList<int> result;
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (removed.contains(*it))
            result.append(*it);
    }
    return result;
}

// Files whose names the history did not give are neither counted nor removed.
void History::bound()
{
    const QDir dir(m_folder);
    QList<Stored> stored;
    QStringList paths;
    for (const QFileInfo &file :
         dir.entryInfoList({u"*"_s + QLatin1String(Profile::suffix)}, QDir::Files)) {
        const auto named = fromName(file.fileName());
        if (!named)
            continue;
        // Both lists grow together, so an index from toRemove() also fits paths.
        stored.append({named->first, named->second, file.size()});
        paths.append(file.filePath());
    }
    for (int index : toRemove(stored))
        QFile::remove(paths.at(index));
}
