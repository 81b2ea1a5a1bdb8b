#include "link/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>
#include <vector>

namespace {

// The platform's INI reader returns at most this many characters of a value.
constexpr int MaxValueLength = 254;

#ifdef Q_OS_WIN
constexpr char NewFileLineEnd[] = "\r\n";
#else
constexpr char NewFileLineEnd[] = "\n";
#endif

struct Line
{
    QByteArray text; // without its line end
    QByteArray end;  // "\r\n", "\n", or empty for a last line without one
};

struct Document
{
    std::vector<Line> lines;
    QByteArray lineEnd = NewFileLineEnd;
};

Document parse(const QByteArray &content)
{
    Document doc;
    bool endSeen = false;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype lf = content.indexOf('\n', start);
        Line line;
        if (lf < 0) {
            line.text = content.mid(start);
            start = content.size();
        } else {
            line.text = content.mid(start, lf - start);
            line.end = "\n";
            if (line.text.endsWith('\r')) {
                line.text.chop(1);
                line.end = "\r\n";
            }
            start = lf + 1;
            // A file edited by hand keeps the line end it was written with.
            if (!endSeen) {
                doc.lineEnd = line.end;
                endSeen = true;
            }
        }
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

bool sameName(const QByteArray &raw, const QString &name)
{
    return QString::fromUtf8(raw.trimmed()).compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

// The name of a section header line, or nothing when the line is not one.
std::optional<QByteArray> sectionName(const QByteArray &text)
{
    QByteArray t = text.trimmed();
    // Editors on Windows may put a UTF-8 mark before the first line.
    if (t.startsWith("\xEF\xBB\xBF"))
        t = t.mid(3).trimmed();
    if (!t.startsWith('['))
        return {};
    const qsizetype close = t.indexOf(']');
    return t.mid(1, close < 0 ? -1 : close - 1);
}

// Position of the '=' of a key line, or -1 for a comment or a line without a key.
qsizetype equalsSign(const QByteArray &text)
{
    if (text.trimmed().startsWith(';'))
        return -1;
    return text.indexOf('=');
}

struct Location
{
    qsizetype section = -1;    // index of the header line
    qsizetype sectionEnd = -1; // one past the section's last line
    qsizetype key = -1;
};

Location find(const Document &doc, const QString &section, const QString &key)
{
    Location at;
    const auto count = static_cast<qsizetype>(doc.lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const auto name = sectionName(doc.lines[size_t(i)].text);
        if (!name)
            continue;
        if (at.section >= 0) {
            at.sectionEnd = i;
            break;
        }
        if (sameName(*name, section))
            at.section = i;
    }
    if (at.section < 0)
        return at;
    if (at.sectionEnd < 0)
        at.sectionEnd = count;
    for (qsizetype i = at.section + 1; i < at.sectionEnd; ++i) {
        const QByteArray &text = doc.lines[size_t(i)].text;
        const qsizetype eq = equalsSign(text);
        if (eq > 0 && sameName(text.left(eq), key)) {
            at.key = i;
            break;
        }
    }
    return at;
}

// The platform's reader drops one pair of quotes around a value.
QString unquoted(QString value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool fitsOnOneLine(const QString &text)
{
    return !text.contains(u'\n') && !text.contains(u'\r');
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::read(const QString &section, const QString &key) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Document doc = parse(file.readAll());
    const Location at = find(doc, section, key);
    if (at.key < 0)
        return {};
    const QByteArray &text = doc.lines[size_t(at.key)].text;
    const QString value = QString::fromUtf8(text.mid(equalsSign(text) + 1)).trimmed();
    return unquoted(value).left(MaxValueLength);
}

QStringList IniFile::keys(const QString &section) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Document doc = parse(file.readAll());
    const Location at = find(doc, section, {});
    QStringList keys;
    for (qsizetype i = at.section + 1; at.section >= 0 && i < at.sectionEnd; ++i) {
        const QByteArray &text = doc.lines[size_t(i)].text;
        if (const qsizetype eq = equalsSign(text); eq > 0)
            keys.append(QString::fromUtf8(text.left(eq)).trimmed());
    }
    return keys;
}

bool IniFile::write(const QString &section, const QString &key, const QString &value)
{
    // A line break in a name or value would add lines of its own to the file.
    if (!fitsOnOneLine(section) || !fitsOnOneLine(key) || !fitsOnOneLine(value) ||
        section.contains(u']') || key.contains(u'=') || key.trimmed().isEmpty() ||
        key.trimmed().startsWith(u'[') || key.trimmed().startsWith(u';'))
        return false;

    Document doc;
    QFile existing(m_path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        doc = parse(existing.readAll());
        existing.close();
    }

    const Location at = find(doc, section, key);
    const QByteArray keyLine = key.toUtf8() + '=' + value.toUtf8();
    auto terminateLast = [&doc](qsizetype index) {
        Line &line = doc.lines[size_t(index)];
        if (line.end.isEmpty())
            line.end = doc.lineEnd;
    };

    if (at.key >= 0) {
        Line &line = doc.lines[size_t(at.key)];
        // Keep the key as written and the blanks after '=': only the value changes.
        qsizetype valueStart = equalsSign(line.text) + 1;
        while (valueStart < line.text.size() &&
               (line.text[valueStart] == ' ' || line.text[valueStart] == '\t'))
            ++valueStart;
        line.text = line.text.left(valueStart) + value.toUtf8();
    } else if (at.section >= 0) {
        qsizetype last = at.sectionEnd - 1;
        while (last > at.section && doc.lines[size_t(last)].text.trimmed().isEmpty())
            --last;
        terminateLast(last);
        doc.lines.insert(doc.lines.begin() + last + 1, Line{keyLine, doc.lineEnd});
    } else {
        if (!doc.lines.empty())
            terminateLast(static_cast<qsizetype>(doc.lines.size()) - 1);
        doc.lines.push_back(Line{'[' + section.toUtf8() + ']', doc.lineEnd});
        doc.lines.push_back(Line{keyLine, doc.lineEnd});
    }

    QByteArray content;
    for (const Line &line : doc.lines)
        content += line.text + line.end;

    // Written aside and renamed, so a crash never leaves half a file.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(content) != content.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QString IniFile::locate(const QString &fileName)
{
    const QDir exeDir(QCoreApplication::applicationDirPath());
    const QFileInfo beside(exeDir.filePath(fileName));
    // An installed program is also writable for root, but a settings file in the system's
    // program directory would belong to no package and be shared by every user.
    const QString dir = exeDir.canonicalPath();
    const bool installed = dir.startsWith(QLatin1String("/usr/")) ||
                           dir == QDir(QStringLiteral(NORVO_INSTALL_BINDIR)).canonicalPath();
    if (!installed && QFileInfo(exeDir.path()).isWritable() &&
        (!beside.exists() || beside.isWritable()))
        return beside.filePath();
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(configDir);
    return QDir(configDir).filePath(fileName);
}
