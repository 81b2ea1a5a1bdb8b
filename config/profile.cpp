// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/profile.h"

#include "config/fieldrules.h"
#include "config/fields.h"

using namespace Qt::StringLiterals;

namespace {

// Turns the text of a settings file into a checked Profile, and carries values between a profile
// and the fields behind FieldAccess. Loading goes through the file parser, then `check`, which
// stops at the first fault, and only then collects warnings. Saving builds the bytes and sends
// them through that same parse before the file on disk is replaced, so both directions obey one
// set of value rules. Which keys exist and what they accept comes from the Fields table. Applying
// a profile depends on order: values first, then the caller's rules, then the model locks.
const QString fileSection = u"File"_s;
const QString trackerSection = u"Tracker"_s;
const QString formatKey = u"Format"_s;
const QString programKey = u"Program"_s;
// Stands for check state 2 in a profile; `readFields` writes it and `stateOf` turns it back.
const QString locked = u"locked"_s;

using Fields::Kind;

Kind kindOf(const std::optional<Field> &key)
{
    // The option group is the one row without a field, so an empty key can only mean that row.
    return key ? Fields::row(*key).kind : Fields::outputModeRow().kind;
}

// What is wrong with a key's value; empty when it is fine.
QString kindProblem(const std::optional<Field> &field, const QString &value)
{
    const auto quoted = [](const QStringList &texts) {
        return u"\""_s + texts.join(u"\", \""_s) + u"\""_s;
    };
    // Lists pass with any text because the user may type into them. The kinds that dereference
    // `field` have one, since only the option group comes without.
    switch (kindOf(field)) {
    case Kind::Label:
    case Kind::Text:
    case Kind::List:
        return {};
    case Kind::ChoiceList:
        // Empty means nothing chosen yet, which `readFields` may store, so it has to be readable
        // again.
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
    // Width 0 means the protocol sets none. The callsign's width is 6, so "NOCALL" fits and
    // "NOCALL1", with 7 characters, is refused.
    const int width = Fields::protocolWidth(*field);
    if (width == 0 || value.size() <= width)
        return {};
    return u"%1 characters; the tracker takes at most %2"_s.arg(value.size()).arg(width);
}

// A text longer than its box takes; the tracker gets it whole.
QString lengthWarning(const std::optional<Field> &field, const QString &value)
{
    // Fields of fixed width are left to `widthProblem`, so one value never gets both messages.
    if (!field || Fields::protocolWidth(*field) > 0)
        return {};
    const int limit = Fields::maxTypedLength(*field);
    if (limit == 0 || value.size() <= limit)
        return {};
    return u"%1 characters, longer than the %2 its box takes; it is sent whole"_s.arg(value.size())
        .arg(limit);
}

int stateOf(const QString &value)
{
    // `toInt` gives 0 for text that is no number; in a parsed profile `kindProblem` has already
    // refused such a switch value.
    return value == locked ? 2 : value.toInt();
}

} // namespace

const QList<Profile::Key> &Profile::keys()
{
    // Built on first use and never changed afterwards, so the pointers `knownKey` hands out stay
    // valid. The version is left out: it is a label the tracker fills, not a setting.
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
    // Case is ignored, so "callsign" finds "Callsign"; messages then show the table's spelling.
    for (const Profile::Key &key : Profile::keys()) {
        if (key.name.compare(name, Qt::CaseInsensitive) == 0)
            return &key;
    }
    return nullptr;
}

} // namespace

std::optional<Profile> Profile::parse(const QByteArray &bytes, const QString &fileName,
                                      ProfileError *error, QList<ProfileError> *warnings, Use use)
{
    auto file = ProfileFile::parse(bytes, fileName, error);
    if (!file)
        return std::nullopt;
    Profile profile;
    profile.m_file = std::move(*file);
    // A refused profile returns before the warnings are touched. On success the caller's list is
    // replaced, not added to.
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
    const ProfileFile::Section *file = m_file.section(fileSection);
    if (!file)
        return problem(0, {}, u"no [File] section; this is not a Norvo settings file"_s);
    const ProfileFile::Entry *formatEntry = ProfileFile::entry(*file, formatKey);
    if (!formatEntry)
        return problem(file->line, formatKey, u"missing from [File]"_s);
    bool isNumber = false;
    const int fileFormat = formatEntry->value.toInt(&isNumber);
    // "0", "-1", "1.5" and an empty value all end here, as formats count from 1.
    if (!isNumber || fileFormat < 1)
        return problem(formatEntry->line, formatKey,
                       u"\"%1\" is not a format this program knows"_s.arg(formatEntry->value));
    // Tested before the settings, so a file of a later format is reported as such and not by some
    // value unknown here. Lower formats pass.
    if (fileFormat > format)
        return problem(formatEntry->line, formatKey,
                       u"format %1 was written by a newer program; this one reads format %2"_s.arg(
                           QString::number(fileFormat), QString::number(format)));

    const ProfileFile::Section *tracker = m_file.section(trackerSection);
    if (!tracker)
        return problem(0, {}, u"no [Tracker] section; the file holds no settings"_s);
    for (const ProfileFile::Entry &e : tracker->entries) {
        if (e.isComment)
            continue;
        if (const Key *key = knownKey(e.key)) {
            QString reason = kindProblem(key->field, e.value);
            // Too wide a value is an error only when it is headed for the tracker; with
            // `Use::Keep`, `warnings` reports it instead.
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
    const ProfileFile::Section *tracker = m_file.section(trackerSection);
    if (!tracker)
        return found;
    for (const ProfileFile::Entry &e : tracker->entries) {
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
    if (const ProfileFile::Section *tracker = m_file.section(trackerSection)) {
        for (const ProfileFile::Entry &e : tracker->entries) {
            // These keys do not fail `check`; this list is how a caller learns of them.
            if (!e.isComment && !knownKey(e.key))
                unknown.append(e.key);
        }
    }
    return unknown;
}

std::optional<Profile> Profile::load(const QString &path, ProfileError *error,
                                     QList<ProfileError> *warnings, Use use)
{
    const auto bytes = ProfileFile::read(path, error);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes, path, error, warnings, use);
}

QByteArray Profile::toUtf8(const QString &program) const
{
    // Works on a copy, so saving leaves the profile as it was, even though the format and program
    // entries are rewritten.
    ProfileFile out = m_file;
    ProfileFile::Section &file = out.addSection(fileSection, true);
    for (const auto &[key, value] :
         {std::pair{formatKey, QString::number(format)}, std::pair{programKey, program}}) {
        // An existing entry is overwritten where it stands, which keeps its place in the section;
        // an older format number becomes the current one.
        if (ProfileFile::Entry *e = ProfileFile::entry(file, key))
            *e = {key, value, e->line, false};
        else
            file.entries.append({key, value, 0, false});
    }
    // `check` refuses a file without this section, so a profile with no settings needs it too.
    out.addSection(trackerSection);
    return out.toUtf8();
}

std::optional<QByteArray> Profile::written(const QString &program, const QString &fileName,
                                           ProfileError *error, QList<ProfileError> *warnings) const
{
    // The parsed result is dropped; only its errors and warnings matter, and the bytes returned
    // are the very ones that were checked.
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
    // Returning here leaves the existing file alone when the values are refused.
    if (!bytes) {
        if (error)
            *error = refused.message();
        return false;
    }
    return ProfileFile::replace(path, *bytes, error);
}

std::optional<QString> Profile::value(const QString &key) const
{
    return m_file.value(trackerSection, key);
}

std::optional<QString> Profile::sectionValue(const QString &name, const QString &key) const
{
    return m_file.value(name, key);
}

void Profile::setSectionValue(const QString &name, const QString &key, const QString &value)
{
    m_file.setValueAtEnd(name, key, value);
}

int Profile::line(const QString &key) const
{
    return m_file.line(trackerSection, key);
}

void Profile::setValue(const QString &key, const QString &value)
{
    // The value is not checked here; a bad one is refused when the profile is written.
    m_file.setValue(trackerSection, key, value);
}

void Profile::readFields(const FieldAccess &fields)
{
    for (const Key &key : keys()) {
        if (!key.field) {
            QString caption;
            // Counting down lets the lowest selected option win: with 0 and 2 both selected, the
            // caption ends as "KISS Out". With none selected it stays empty.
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
    // Locks are held back until the rules have run, so these switches end greyed and disabled
    // whatever a rule did to them.
    QList<Field> lockedSwitches;
    // In the order "Load Default" sets the fields; the rules see the same steps.
    for (const Fields::Row *row : Fields::inLoadOrder()) {
        // The lookup cannot fail: the version, the one row missing from `keys`, has load order 0
        // and is not in this list.
        const Key &key = *knownKey(row->name.toString());
        const auto v = value(key.name);
        // A key the profile lacks leaves its field as it is; an empty value is still applied.
        if (!v)
            continue;
        if (!key.field) {
            // "UI Out" gives 2 and selects only that option; an empty value gives -1, which clears
            // all three.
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
            // A lock is greyed and disabled together, so the release comes first: once 0 or 1 is
            // set here, the switch no longer reads as locked.
            fields.setCheckState(field, stateOf(*v));
            break;
        case Kind::Switch:
            fields.setCheckState(field, stateOf(*v));
            break;
        // Not reached, because the option group has no field and was handled before the switch.
        case Kind::OptionGroup:
            break;
        }
    }
    if (runRules)
        runRules();
    for (Field field : lockedSwitches)
        lockToModel(fields, field);
}
