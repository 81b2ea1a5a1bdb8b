// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"
#include "config/profilefile.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// A tracker's settings as a text file: UTF-8, a section [File] saying which format it is and
// which program wrote it, and a section [Tracker] with one key=value line per field, each value
// as the window shows it. Anything else in the file (keys this program does not know, other
// sections, comments) is kept and written back. The file's form is ProfileFile's
// (config/profilefile.h); this class says which key is which field and what a value may be.
//
// Reading is all or nothing: the whole file is parsed and checked before a single field is
// touched, so a file that fails leaves the window or the tracker as it was. A value longer than
// the protocol carries (a callsign of seven characters) cannot reach the tracker as it stands, so
// a file read for a write refuses it. A tracker may report such a value itself, and what it
// reported is the user's backup: it is saved, and a file read to be kept or shown takes it, with
// a warning. A comment or status text longer than its box takes is sent whole; the file is
// taken, with a warning.

class Profile
{
public:
    static constexpr int format = 1;
    static constexpr const char *suffix = ".norvo";

    // The profile's keys, in the order they are written, with the fields they hold.
    struct Key
    {
        QString name;
        std::optional<Field> field; // none: the output mode's option buttons
    };
    static const QList<Key> &keys();

    // What a file is read for: a write refuses a value wider than the tracker takes; a file
    // kept or shown takes it with a warning.
    enum class Use
    {
        Write,
        Keep,
    };

    // The whole file; fileName only names it in the error and the warnings.
    static std::optional<Profile> parse(const QByteArray &bytes, const QString &fileName,
                                        ProfileError *error,
                                        QList<ProfileError> *warnings = nullptr,
                                        Use use = Use::Write);
    static std::optional<Profile> load(const QString &path, ProfileError *error,
                                       QList<ProfileError> *warnings = nullptr,
                                       Use use = Use::Write);

    // The file as this program writes it, naming the program (for example "Norvo CONFIG 1.0.0").
    QByteArray toUtf8(const QString &program) const;
    // The same, checked as it would be read again to be kept: nothing, with the line a value
    // would stand on, when the file would be refused; the warnings it would give otherwise (a
    // value wider than the tracker takes among them).
    std::optional<QByteArray> written(const QString &program, const QString &fileName,
                                      ProfileError *error,
                                      QList<ProfileError> *warnings = nullptr) const;
    // Replaces the file whole or not at all, once it is written and checked. False with the
    // reason when it cannot.
    bool save(const QString &path, const QString &program, QString *error,
              QList<ProfileError> *warnings = nullptr) const;

    // The keys of [Tracker] that name no field, as the file spells them. They are kept, but a
    // misspelt key leaves its field as it was.
    QStringList unknownKeys() const;

    // The value of a key of [Tracker] as it reads in the file (unquoted), or nothing when the
    // key is missing. Keys are matched without regard to case.
    std::optional<QString> value(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    // A key of a section of its own (a history's [History]); nothing when it is missing.
    std::optional<QString> sectionValue(const QString &section, const QString &key) const;
    void setSectionValue(const QString &section, const QString &key, const QString &value);
    // The line of the file read where the key of [Tracker] stands; 0 when it is missing or was
    // added since.
    int line(const QString &key) const;

    // Takes every field's value as the window shows it; keys this program does not know stay.
    void readFields(const FieldAccess &fields);

    // Fills the fields in the order "Load Default" does; a missing key leaves its field as it is.
    // runRules, when given, runs the window's interaction rules once the values are in, before
    // switches that the tracker's model lacks are greyed and locked again.
    void applyTo(FieldAccess &fields, const std::function<void()> &runRules = {}) const;

private:
    std::optional<ProfileError> check(const QString &fileName, Use use) const;
    QList<ProfileError> warnings(const QString &fileName, Use use) const;

    ProfileFile m_file;
};
