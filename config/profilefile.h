// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

// Why a file could not be taken, or what a warning is about, with the place in it; line 0 names
// the file as a whole.
struct ProfileError
{
    QString fileName;
    int line = 0;
    QString key;
    QString reason;

    // "FILE:LINE: KEY: reason", leaving out what is not known.
    QString message() const;
};

// The text of a settings file: UTF-8 lines in [sections] of key=value, a value quoted where it
// would lose something bare. What is read is written back line for line: blank and comment lines,
// keys and sections no reader asked for, each where it stood. Sections and keys are matched
// without regard to case. What the keys mean is the reader's business, not this file's.
class ProfileFile
{
public:
    struct Entry
    {
        QString key;
        QString value;
        int line = 0;           // where it stood in the file read; 0 for one set since
        bool isComment = false; // a comment or blank line, kept whole in `key`
    };
    struct Section
    {
        QString name; // empty for the lines before the first section
        QList<Entry> entries;
        int line = 0;
    };

    // The whole text, checked for its form only; fileName only names it in the error.
    static std::optional<ProfileFile> parse(const QByteArray &bytes, const QString &fileName,
                                            ProfileError *error);
    // A file's bytes, read only from a regular file and never more than a settings file holds.
    static std::optional<QByteArray> read(const QString &path, ProfileError *error);
    // Replaces the file whole or not at all. False with the reason when it cannot.
    static bool replace(const QString &path, const QByteArray &bytes, QString *error);

    QByteArray toUtf8() const;

    Section *section(const QString &name);
    const Section *section(const QString &name) const;
    // The section, added at the end or at the front when it is missing.
    Section &addSection(const QString &name, bool atFront = false);
    static Entry *entry(Section &section, const QString &key);
    static const Entry *entry(const Section &section, const QString &key);

    // The value of a key as it reads in the file (unquoted); nothing when it is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // The line of the file read where the key stands; 0 when it is missing or was added since.
    int line(const QString &section, const QString &key) const;
    // Sets a key, spelt from now on as given. A new key goes after the section's last key, ahead
    // of any comment that introduces what follows.
    void setValue(const QString &section, const QString &key, const QString &value);
    // Sets a key, keeping the spelling of one already there; a new key goes at the section's end.
    void setValueAtEnd(const QString &section, const QString &key, const QString &value);

private:
    QList<Section> m_sections;
};
