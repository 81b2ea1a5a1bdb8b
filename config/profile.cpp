// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/profile.h"

#include "config/fieldrules.h"
#include "config/fields.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

const QString fileSection = u"File"_s;
const QString trackerSection = u"Tracker"_s;
const QString formatKey = u"Format"_s;
const QString programKey = u"Program"_s;
const QString locked = u"locked"_s;

using Fields::Kind;

Kind kindOf(const std::optional<Field> &key)
{
    return key ? Fields::row(*key).kind : Fields::outputModeRow().kind;
}

// What is wrong with a key's value; empty when it is fine.
QString kindProblem(const std::optional<Field> &field, const QString &value)
{
    const auto quoted = [](const QStringList &texts) {
        return u"\""_s + texts.join(u"\", \""_s) + u"\""_s;
    };
    switch (kindOf(field)) {
    case Kind::Label:
    case Kind::Text:
    case Kind::List:
        return {};
    case Kind::ChoiceList:
        if (value.isEmpty() || Fields::items(*field).contains(value))
            return {};
        return u"\"%1\" is not one of %2"_s.arg(value, quoted(Fields::items(*field)));
    case Kind::Switch:
        if (value == u"0" || value == u"1")
            return {};
        return u"\"%1\" is not a switch value (0 or 1)"_s.arg(value);
    case Kind::LockableSwitch:
        if (value == u"0" || value == u"1" || value == locked)
            return {};
        return u"\"%1\" is not a switch value (0, 1 or locked)"_s.arg(value);
    case Kind::OptionGroup:
        if (value.isEmpty() || Fields::outputModeCaptions().contains(value))
            return {};
        return u"\"%1\" is not one of %2"_s.arg(value, quoted(Fields::outputModeCaptions()));
    }
    return {};
}

// A value the protocol cannot carry as it stands; empty when it fits.
QString widthProblem(const std::optional<Field> &field, const QString &value)
{
    if (!field)
        return {};
    const int width = Fields::protocolWidth(*field);
    if (width == 0 || value.size() <= width)
        return {};
    return u"%1 characters; the tracker takes at most %2"_s.arg(value.size()).arg(width);
}

// A text longer than its box takes; the tracker gets it whole.
QString lengthWarning(const std::optional<Field> &field, const QString &value)
{
    if (!field || Fields::protocolWidth(*field) > 0)
        return {};
    const int limit = Fields::maxTypedLength(*field);
    if (limit == 0 || value.size() <= limit)
        return {};
    return u"%1 characters, longer than the %2 its box takes; it is sent whole"_s.arg(value.size())
        .arg(limit);
}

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

int stateOf(const QString &value)
{
    return value == locked ? 2 : value.toInt();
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

const QList<Profile::Key> &Profile::keys()
{
    static const QList<Key> all = [] {
        QList<Key> keys;
        for (const Fields::Row &row : Fields::table()) {
            if (row.kind != Kind::Label)
                keys.append({row.name.toString(), row.field});
        }
        return keys;
    }();
    return all;
}

namespace {

const Profile::Key *knownKey(const QString &name)
{
    for (const Profile::Key &key : Profile::keys()) {
        if (key.name.compare(name, Qt::CaseInsensitive) == 0)
            return &key;
    }
    return nullptr;
}

// Far beyond any settings file; keeps a wrong file from being read into memory whole.
constexpr qint64 largestFile = 1 << 20;

} // namespace

Profile::Section *Profile::section(const QString &name)
{
    for (Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const Profile::Section *Profile::section(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

Profile::Entry *Profile::entry(Section &section, const QString &key)
{
    for (Entry &e : section.entries) {
        if (!e.isComment && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

const Profile::Entry *Profile::entry(const Section &section, const QString &key)
{
    for (const Entry &e : section.entries) {
        if (!e.isComment && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

std::optional<Profile> Profile::parse(const QByteArray &bytes, const QString &fileName,
                                      ProfileError *error, QList<ProfileError> *warnings, Use use)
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

    Profile profile;
    profile.m_sections.append(Section{});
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
        Section &current = profile.m_sections.last();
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
            if (const Section *earlier = profile.section(name))
                return fail(lineNumber, {},
                            u"section [%1] appears twice (first on line %2)"_s.arg(
                                name, QString::number(earlier->line)));
            profile.m_sections.append(Section{name, {}, lineNumber});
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
    if (profile.m_sections.first().entries.isEmpty())
        profile.m_sections.removeFirst();

    if (const auto problem = profile.check(fileName, use)) {
        if (error)
            *error = *problem;
        return std::nullopt;
    }
    if (warnings)
        *warnings = profile.warnings(fileName, use);
    return profile;
}

std::optional<ProfileError> Profile::check(const QString &fileName, Use use) const
{
    const auto problem = [&](int line, const QString &key, const QString &reason) {
        return ProfileError{fileName, line, key, reason};
    };
    const Section *file = section(fileSection);
    if (!file)
        return problem(0, {}, u"no [File] section; this is not a Norvo settings file"_s);
    const Entry *formatEntry = entry(*file, formatKey);
    if (!formatEntry)
        return problem(file->line, formatKey, u"missing from [File]"_s);
    bool isNumber = false;
    const int fileFormat = formatEntry->value.toInt(&isNumber);
    if (!isNumber || fileFormat < 1)
        return problem(formatEntry->line, formatKey,
                       u"\"%1\" is not a format this program knows"_s.arg(formatEntry->value));
    if (fileFormat > format)
        return problem(formatEntry->line, formatKey,
                       u"format %1 was written by a newer program; this one reads format %2"_s.arg(
                           QString::number(fileFormat), QString::number(format)));

    const Section *tracker = section(trackerSection);
    if (!tracker)
        return problem(0, {}, u"no [Tracker] section; the file holds no settings"_s);
    for (const Entry &e : tracker->entries) {
        if (e.isComment)
            continue;
        if (const Key *key = knownKey(e.key)) {
            QString reason = kindProblem(key->field, e.value);
            if (reason.isEmpty() && use == Use::Write)
                reason = widthProblem(key->field, e.value);
            if (!reason.isEmpty())
                return problem(e.line, key->name, reason);
        }
    }
    return std::nullopt;
}

QList<ProfileError> Profile::warnings(const QString &fileName, Use use) const
{
    QList<ProfileError> found;
    const Section *tracker = section(trackerSection);
    if (!tracker)
        return found;
    for (const Entry &e : tracker->entries) {
        const Key *key = e.isComment ? nullptr : knownKey(e.key);
        if (!key)
            continue;
        QString reason = lengthWarning(key->field, e.value);
        if (reason.isEmpty() && use == Use::Keep) {
            reason = widthProblem(key->field, e.value);
            if (!reason.isEmpty())
                reason += u" when written"_s;
        }
        if (!reason.isEmpty())
            found.append({fileName, e.line, key->name, reason});
    }
    return found;
}

QStringList Profile::unknownKeys() const
{
    QStringList unknown;
    if (const Section *tracker = section(trackerSection)) {
        for (const Entry &e : tracker->entries) {
            if (!e.isComment && !knownKey(e.key))
                unknown.append(e.key);
        }
    }
    return unknown;
}

std::optional<Profile> Profile::load(const QString &path, ProfileError *error,
                                     QList<ProfileError> *warnings, Use use)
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
    const QByteArray bytes = file.read(largestFile + 1);
    if (bytes.size() > largestFile) {
        if (error)
            *error = {path, 0, {}, u"the file is far too large for a settings file"_s};
        return std::nullopt;
    }
    return parse(bytes, path, error, warnings, use);
}

QByteArray Profile::toUtf8(const QString &program) const
{
    Profile out = *this;
    if (!out.section(fileSection))
        out.m_sections.prepend(Section{fileSection, {}, 0});
    Section &file = *out.section(fileSection);
    for (const auto &[key, value] :
         {std::pair{formatKey, QString::number(format)}, std::pair{programKey, program}}) {
        if (Entry *e = entry(file, key))
            *e = {key, value, e->line, false};
        else
            file.entries.append({key, value, 0, false});
    }
    if (!out.section(trackerSection))
        out.m_sections.append(Section{trackerSection, {}, 0});

    QString text;
    bool endsWithKey = false;
    for (const Section &s : out.m_sections) {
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

std::optional<QByteArray> Profile::written(const QString &program, const QString &fileName,
                                           ProfileError *error, QList<ProfileError> *warnings) const
{
    QByteArray bytes = toUtf8(program);
    // Read again, the values stand on the lines the messages name.
    if (!parse(bytes, fileName, error, warnings, Use::Keep))
        return std::nullopt;
    return bytes;
}

bool Profile::save(const QString &path, const QString &program, QString *error,
                   QList<ProfileError> *warnings) const
{
    ProfileError refused;
    const auto bytes = written(program, path, &refused, warnings);
    if (!bytes) {
        if (error)
            *error = refused.message();
        return false;
    }
    QSaveFile file(path);
    // Flushed and checked before the commit: a full disk shows only when the buffer is written,
    // and a commit after it would put an empty file in place of the old one.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() &&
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

std::optional<QString> Profile::value(const QString &key) const
{
    const Section *tracker = section(trackerSection);
    const Entry *e = tracker ? entry(*tracker, key) : nullptr;
    if (!e)
        return std::nullopt;
    return e->value;
}

std::optional<QString> Profile::sectionValue(const QString &name, const QString &key) const
{
    const Section *s = section(name);
    const Entry *e = s ? entry(*s, key) : nullptr;
    if (!e)
        return std::nullopt;
    return e->value;
}

void Profile::setSectionValue(const QString &name, const QString &key, const QString &value)
{
    if (!section(name))
        m_sections.append(Section{name, {}, 0});
    Section &s = *section(name);
    if (Entry *e = entry(s, key))
        e->value = value;
    else
        s.entries.append({key, value, 0, false});
}

int Profile::line(const QString &key) const
{
    const Section *tracker = section(trackerSection);
    const Entry *e = tracker ? entry(*tracker, key) : nullptr;
    return e ? e->line : 0;
}

void Profile::setValue(const QString &key, const QString &value)
{
    if (!section(trackerSection))
        m_sections.append(Section{trackerSection, {}, 0});
    Section &tracker = *section(trackerSection);
    if (Entry *e = entry(tracker, key)) {
        e->key = key;
        e->value = value;
        return;
    }
    // After the section's last key, ahead of any comment that introduces what follows.
    qsizetype at = tracker.entries.size();
    while (at > 0 && tracker.entries.at(at - 1).isComment)
        --at;
    tracker.entries.insert(at, {key, value, 0, false});
}

void Profile::readFields(const FieldAccess &fields)
{
    for (const Key &key : keys()) {
        if (!key.field) {
            QString caption;
            for (int index = 2; index >= 0; --index) {
                if (fields.isOptionSelected(index))
                    caption = Fields::outputModeCaptions().at(index);
            }
            setValue(key.name, caption);
        } else if (kindOf(key.field) == Kind::Switch || kindOf(key.field) == Kind::LockableSwitch) {
            const int state = fields.checkState(*key.field);
            setValue(key.name, state == 2 ? locked : QString::number(state));
        } else {
            setValue(key.name, fields.text(*key.field));
        }
    }
}

void Profile::applyTo(FieldAccess &fields, const std::function<void()> &runRules) const
{
    QList<Field> lockedSwitches;
    // In the order "Load Default" sets the fields; the rules see the same steps.
    for (const Fields::Row *row : Fields::inLoadOrder()) {
        const Key &key = *knownKey(row->name.toString());
        const auto v = value(key.name);
        if (!v)
            continue;
        if (!key.field) {
            const qsizetype mode = Fields::outputModeCaptions().indexOf(*v);
            for (int index = 0; index < 3; ++index)
                fields.setOptionSelected(index, index == mode);
            continue;
        }
        const Field field = *key.field;
        switch (kindOf(field)) {
        case Kind::Label:
            break;
        case Kind::Text:
        case Kind::List:
            fields.setText(field, *v);
            break;
        case Kind::ChoiceList:
            // A drop-down list cannot show no choice again once it has one.
            if (!v->isEmpty())
                fields.setText(field, *v);
            break;
        case Kind::LockableSwitch:
            // The profile gives the switch a value, or says the model lacks it.
            if (*v == locked)
                lockedSwitches.append(field);
            else
                releaseModelLock(fields, field);
            fields.setCheckState(field, stateOf(*v));
            break;
        case Kind::Switch:
            fields.setCheckState(field, stateOf(*v));
            break;
        case Kind::OptionGroup:
            break;
        }
    }
    if (runRules)
        runRules();
    for (Field field : lockedSwitches)
        lockToModel(fields, field);
}
