// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/inifile.h"

#include "link/inifile_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <optional>

namespace {

// A value reads as at most this many characters; the rest of a longer one is not part of it.
constexpr int MaxValueLength = 254;

// Blanks around a name are the file's own (spaces, tabs), on both sides: a name given with other
// white space around it finds the line it was written as.
bool sameName(const QByteArray &raw, const QString &name)
{
    return QString::fromUtf8(raw.trimmed())
               .compare(QString::fromUtf8(name.toUtf8().trimmed()), Qt::CaseInsensitive) == 0;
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

// One pair of matching quotes around a value is not part of it.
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

IniDocument::IniDocument() : m_lineEnd(IniSystem::NewFileLineEnd) {}

IniDocument::IniDocument(const QByteArray &content) : IniDocument()
{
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
                m_lineEnd = line.end;
                endSeen = true;
            }
        }
        m_lines.push_back(std::move(line));
    }
}

IniDocument::Location IniDocument::find(const QString &section, const QString &key) const
{
    Location at;
    const auto count = static_cast<qsizetype>(m_lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const auto name = sectionName(m_lines[size_t(i)].text);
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
        const QByteArray &text = m_lines[size_t(i)].text;
        const qsizetype eq = equalsSign(text);
        if (eq > 0 && sameName(text.left(eq), key)) {
            at.key = i;
            break;
        }
    }
    return at;
}

QString IniDocument::value(const QString &section, const QString &key) const
{
    const Location at = find(section, key);
    if (at.key < 0)
        return {};
    const QByteArray &text = m_lines[size_t(at.key)].text;
    // A value is taken as written: a UTF-8 mark at its start is a character of it. Stateless, so
    // that a broken sequence at the line's end reads as a replacement character, as it does
    // anywhere else, instead of being held back for bytes that never come.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    const QString value = QString(decoder(text.mid(equalsSign(text) + 1))).trimmed();
    return unquoted(value).left(MaxValueLength);
}

QStringList IniDocument::keys(const QString &section) const
{
    const Location at = find(section, {});
    QStringList keys;
    for (qsizetype i = at.section + 1; at.section >= 0 && i < at.sectionEnd; ++i) {
        const QByteArray &text = m_lines[size_t(i)].text;
        if (const qsizetype eq = equalsSign(text); eq > 0)
            keys.append(QString::fromUtf8(text.left(eq)).trimmed());
    }
    return keys;
}

bool IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    // A line break in a name or value would add lines of its own to the file.
    if (!fitsOnOneLine(section) || !fitsOnOneLine(key) || !fitsOnOneLine(value) ||
        section.contains(u']') || key.trimmed().isEmpty())
        return false;
    // The key's line must read back as the key's line: the reader's own tests decide, so that a
    // key the reader would take for a header or a comment (after a UTF-8 mark, say) is refused.
    const QByteArray keyLine = key.toUtf8() + '=' + value.toUtf8();
    if (sectionName(keyLine) || equalsSign(keyLine) != key.toUtf8().size())
        return false;

    const Location at = find(section, key);
    auto terminate = [this](qsizetype index) {
        Line &line = m_lines[size_t(index)];
        if (line.end.isEmpty())
            line.end = m_lineEnd;
    };

    if (at.key >= 0) {
        Line &line = m_lines[size_t(at.key)];
        // Keep the key as written and the blanks after '=': only the value changes.
        qsizetype valueStart = equalsSign(line.text) + 1;
        while (valueStart < line.text.size() &&
               (line.text[valueStart] == ' ' || line.text[valueStart] == '\t'))
            ++valueStart;
        line.text = line.text.left(valueStart) + value.toUtf8();
    } else if (at.section >= 0) {
        qsizetype last = at.sectionEnd - 1;
        while (last > at.section && m_lines[size_t(last)].text.trimmed().isEmpty())
            --last;
        terminate(last);
        m_lines.insert(m_lines.begin() + last + 1, Line{keyLine, m_lineEnd});
    } else {
        if (!m_lines.empty())
            terminate(static_cast<qsizetype>(m_lines.size()) - 1);
        m_lines.push_back(Line{'[' + section.toUtf8() + ']', m_lineEnd});
        m_lines.push_back(Line{keyLine, m_lineEnd});
    }
    return true;
}

bool IniDocument::remove(const QString &section, const QString &key)
{
    const Location at = find(section, key);
    if (at.key < 0)
        return false;
    m_lines.erase(m_lines.begin() + at.key);
    return true;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray content;
    for (const Line &line : m_lines)
        content += line.text + line.end;
    return content;
}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

void IniFile::setProblem(Problem problem, const QString &text) const
{
    m_problem = problem;
    m_problemString = text;
}

// Reads the file unless the one parsed last is still the one on disk. Never blocks on a FIFO
// and never reads more than MaxSize bytes.
bool IniFile::load() const
{
    const Stamp now = stamp();
    if (m_document && now == m_stamp)
        return true;
    m_document.reset();
    setProblem(Problem::None, {});
    if (!now.exists) {
        m_document.emplace();
        m_stamp = now;
        return true;
    }

    const QString name = QDir::toNativeSeparators(m_path);
    const auto notRegular = [&] {
        setProblem(Problem::NotRegularFile,
                   QCoreApplication::translate("IniFile", "%1 is not a regular file").arg(name));
        return false;
    };
    const auto tooLarge = [&] {
        setProblem(Problem::TooLarge,
                   QCoreApplication::translate("IniFile", "%1 is larger than %2 KiB")
                       .arg(name)
                       .arg(MaxSize / 1024));
        return false;
    };
    const QFileInfo info(m_path);
    if (!info.isFile())
        return notRegular();
    if (info.size() > MaxSize)
        return tooLarge();

    QFile file;
    QString reason;
    const IniSystem::Opened opened = IniSystem::openRegular(m_path, file, &reason);
    if (opened == IniSystem::Opened::NotRegular)
        return notRegular();
    const bool readable = opened == IniSystem::Opened::Yes;
    const QByteArray content = readable ? file.read(MaxSize + 1) : QByteArray();
    if (!readable || file.error() != QFileDevice::NoError) {
        if (reason.isEmpty())
            reason = file.errorString();
        setProblem(
            Problem::CannotRead,
            QCoreApplication::translate("IniFile", "%1 cannot be read: %2").arg(name, reason));
        return false;
    }
    if (content.size() > MaxSize)
        return tooLarge();
    m_document.emplace(content);
    m_stamp = now;
    return true;
}

QString IniFile::read(const QString &section, const QString &key) const
{
    return load() ? m_document->value(section, key) : QString();
}

QStringList IniFile::keys(const QString &section) const
{
    return load() ? m_document->keys(section) : QStringList();
}

QByteArray IniFile::contents() const
{
    return load() ? m_document->toBytes() : QByteArray();
}

bool IniFile::write(const QString &section, const QString &key, const QString &value)
{
    // A file that could not be read is never written over: what it holds would be lost.
    if (!load())
        return false;
    IniDocument changed = *m_document;
    if (!changed.setValue(section, key, value)) {
        setProblem(Problem::CannotWrite,
                   QCoreApplication::translate("IniFile", "%1: a line break cannot be stored")
                       .arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    return save(std::move(changed));
}

bool IniFile::remove(const QString &section, const QString &key)
{
    if (!load())
        return false;
    IniDocument changed = *m_document;
    return !changed.remove(section, key) || save(std::move(changed));
}

// Written aside and renamed over the old file only when every byte reached the disk.
bool IniFile::save(IniDocument changed)
{
    const QByteArray content = changed.toBytes();
    QSaveFile out(m_path);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(content) == content.size() &&
                         out.flush() && out.error() == QFileDevice::NoError;
    const QString reason = out.errorString();
    if (!written)
        out.cancelWriting();
    if (!written || !out.commit()) {
        setProblem(
            Problem::CannotWrite,
            QCoreApplication::translate("IniFile", "%1 cannot be written: %2")
                .arg(QDir::toNativeSeparators(m_path), written ? out.errorString() : reason));
        return false;
    }
    m_document = std::move(changed);
    m_stamp = stamp();
    setProblem(Problem::None, {});
    return true;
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
    if (!installed && IniSystem::canWriteIn(exeDir) && (!beside.exists() || beside.isWritable()))
        return beside.filePath();
    const QString configDir = QStandardPaths::writableLocation(IniSystem::SettingsLocation);
    QDir().mkpath(configDir);
    return QDir(configDir).filePath(fileName);
}
