// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/profilefile.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// Far beyond any settings file; keeps a wrong file from being read into memory whole.
constexpr qint64 largestFile = 1 << 20;

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
}

// A value is written as it is unless that would lose something: blanks at either end (a bare
// value is trimmed when read), a leading quote, or a character that would end or hide the line.
bool needsQuotes(const QString &value)
{
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace() || value.front() == u'"')
        return true;
    return std::any_of(value.cbegin(), value.cend(), isControl);
}

QString quote(const QString &value)
{
    QString out = u"\""_s;
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (isControl(c))
            out += u"\\x%1"_s.arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out + u'"';
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The text between the quotes, or the reason it cannot be read.
std::optional<QString> unquote(const QString &text, QString *problem)
{
    QString out;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            if (i != text.size() - 1) {
                *problem = u"text after the closing quote"_s;
                return std::nullopt;
            }
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (i + 1 >= text.size())
            break;
        const QChar next = text.at(++i);
        if (next == u'"' || next == u'\\') {
            out += next;
        } else if (next == u'x' && i + 2 < text.size() && hexDigit(text.at(i + 1)) >= 0 &&
                   hexDigit(text.at(i + 2)) >= 0) {
            out += QChar(char16_t(hexDigit(text.at(i + 1)) * 16 + hexDigit(text.at(i + 2))));
            i += 2;
        } else {
            *problem =
                u"unknown escape \"\\%1\" in a quoted value (\\\\, \\\" and \\xHH are known)"_s.arg(
                    next);
            return std::nullopt;
        }
    }
    *problem = u"the quoted value has no closing quote"_s;
    return std::nullopt;
}

} // namespace

QString ProfileError::message() const
{
    QString where = fileName;
    if (line > 0)
        where += u':' + QString::number(line);
    if (!key.isEmpty())
        where += u": "_s + key;
    return where + u": "_s + reason;
}

ProfileFile::Section *ProfileFile::section(const QString &name)
{
    for (Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const ProfileFile::Section *ProfileFile::section(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

ProfileFile::Entry *ProfileFile::entry(Section &section, const QString &key)
{
    for (Entry &e : section.entries) {
        if (!e.isComment && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

const ProfileFile::Entry *ProfileFile::entry(const Section &section, const QString &key)
{
    for (const Entry &e : section.entries) {
        if (!e.isComment && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

ProfileFile::Section &ProfileFile::addSection(const QString &name, bool atFront)
{
    if (Section *s = section(name))
        return *s;
    if (atFront) {
        m_sections.prepend(Section{name, {}, 0});
        return m_sections.first();
    }
    m_sections.append(Section{name, {}, 0});
    return m_sections.last();
}

std::optional<ProfileFile> ProfileFile::parse(const QByteArray &bytes, const QString &fileName,
                                              ProfileError *error)
{
    const auto fail = [&](int line, const QString &key, const QString &reason) {
        if (error)
            *error = {fileName, line, key, reason};
        return std::nullopt;
    };
    if (bytes.isEmpty())
        return fail(0, {}, u"the file is empty; it is not a settings file"_s);
    if (bytes.size() > largestFile)
        return fail(0, {}, u"the file is far too large for a settings file"_s);

    QByteArray text = bytes;
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    if (text.endsWith('\n'))
        text.chop(1);
    const QList<QByteArray> rawLines = text.split('\n');

    ProfileFile file;
    file.m_sections.append(Section{});
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        const int lineNumber = int(i + 1);
        QByteArray raw = rawLines.at(i);
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.contains('\0'))
            return fail(lineNumber, {}, u"binary data; this is not a settings file"_s);
        // Decoded as it stands, so that a line kept whole is written back as it was read.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        const QString line = decoder.decode(raw);
        if (decoder.hasError())
            return fail(lineNumber, {}, u"not UTF-8 text; this is not a settings file"_s);

        // A UTF-8 mark at the start of a line (files joined together) is no part of the name or
        // the bracket after it.
        QString trimmed = line.trimmed();
        while (trimmed.startsWith(QChar(0xfeff)))
            trimmed = trimmed.mid(1).trimmed();
        Section &current = file.m_sections.last();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
            // Kept as written but for CRs at its end and marks at its start: written back with
            // an LF after it, a CR there would read as part of a CR LF line end, and a mark
            // starting the file's first line would read as the file's own; either would be lost
            // one save later.
            QString kept = line;
            while (kept.endsWith(u'\r'))
                kept.chop(1);
            while (kept.startsWith(QChar(0xfeff)))
                kept.remove(0, 1);
            current.entries.append({kept, {}, lineNumber, true});
            continue;
        }
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']') || trimmed.size() < 3)
                return fail(lineNumber, {}, u"a section name needs its brackets: [Name]"_s);
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            if (const Section *earlier = file.section(name))
                return fail(lineNumber, {},
                            u"section [%1] appears twice (first on line %2)"_s.arg(
                                name, QString::number(earlier->line)));
            file.m_sections.append(Section{name, {}, lineNumber});
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        if (equals < 0)
            return fail(lineNumber, {}, u"expected key=value"_s);
        const QString key = trimmed.left(equals).trimmed();
        if (key.isEmpty())
            return fail(lineNumber, {}, u"a key is missing before \"=\""_s);
        if (current.name.isEmpty())
            return fail(lineNumber, key, u"a key before the first [section]"_s);
        if (const Entry *earlier = entry(current, key))
            return fail(lineNumber, key,
                        u"the key appears twice in [%1] (first on line %2)"_s.arg(
                            current.name, QString::number(earlier->line)));
        QString value = trimmed.mid(equals + 1).trimmed();
        if (value.startsWith(u'"')) {
            QString problem;
            const auto unquoted = unquote(value, &problem);
            if (!unquoted)
                return fail(lineNumber, key, problem);
            value = *unquoted;
        }
        current.entries.append({key, value, lineNumber, false});
    }
    if (file.m_sections.first().entries.isEmpty())
        file.m_sections.removeFirst();
    return file;
}

std::optional<QByteArray> ProfileFile::read(const QString &path, ProfileError *error)
{
    // A device or a FIFO has no size to check and may never end, or never open: only a regular
    // file is read, and never more than a settings file can hold.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        if (error)
            *error = {path, 0, {}, u"not a regular file; it is not a settings file"_s};
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = {path, 0, {}, file.errorString()};
        return std::nullopt;
    }
    QByteArray bytes = file.read(largestFile + 1);
    if (bytes.size() > largestFile) {
        if (error)
            *error = {path, 0, {}, u"the file is far too large for a settings file"_s};
        return std::nullopt;
    }
    return bytes;
}

bool ProfileFile::replace(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // Flushed and checked before the commit: a full disk shows only when the buffer is written,
    // and a commit after it would put an empty file in place of the old one.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         file.flush() && file.error() == QFileDevice::NoError;
    const QString reason = file.errorString();
    if (!written)
        file.cancelWriting();
    if (written && file.commit())
        return true;
    if (error)
        *error = u"%1: %2"_s.arg(path, written ? file.errorString() : reason);
    return false;
}

QByteArray ProfileFile::toUtf8() const
{
    QString text;
    bool endsWithKey = false;
    for (const Section &s : m_sections) {
        if (!s.name.isEmpty()) {
            // Sections stand apart, as a reader expects; a blank line or a comment kept from the
            // file already does that.
            if (endsWithKey)
                text += u'\n';
            text += u'[' + s.name + u"]\n"_s;
        }
        endsWithKey = false;
        for (const Entry &e : s.entries) {
            if (e.isComment)
                text += e.key + u'\n';
            else
                text += e.key + u'=' + (needsQuotes(e.value) ? quote(e.value) : e.value) + u'\n';
            endsWithKey = !e.isComment;
        }
    }
    return text.toUtf8();
}

std::optional<QString> ProfileFile::value(const QString &name, const QString &key) const
{
    const Section *s = section(name);
    const Entry *e = s ? entry(*s, key) : nullptr;
    if (!e)
        return std::nullopt;
    return e->value;
}

int ProfileFile::line(const QString &name, const QString &key) const
{
    const Section *s = section(name);
    const Entry *e = s ? entry(*s, key) : nullptr;
    return e ? e->line : 0;
}

void ProfileFile::setValue(const QString &name, const QString &key, const QString &value)
{
    Section &s = addSection(name);
    if (Entry *e = entry(s, key)) {
        e->key = key;
        e->value = value;
        return;
    }
    // After the section's last key, ahead of any comment that introduces what follows.
    qsizetype at = s.entries.size();
    while (at > 0 && s.entries.at(at - 1).isComment)
        --at;
    s.entries.insert(at, {key, value, 0, false});
}

void ProfileFile::setValueAtEnd(const QString &name, const QString &key, const QString &value)
{
    Section &s = addSection(name);
    if (Entry *e = entry(s, key))
        e->value = value;
    else
        s.entries.append({key, value, 0, false});
}
