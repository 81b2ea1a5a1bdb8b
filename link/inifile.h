#pragma once

#include <QString>
#include <QStringList>

// The settings file: an INI file whose line order is kept on writing, with section and key names
// matched without regard to case, as the tracker tool has always stored it.
class IniFile
{
public:
    explicit IniFile(QString path);

    QString path() const { return m_path; }

    // Empty when the file, the section or the key is missing; at most 254 characters.
    QString read(const QString &section, const QString &key) const;
    // The keys of a section, in file order; empty when the file or the section is missing.
    QStringList keys(const QString &section) const;
    // Creates the file and the section when missing; replaces the value when the key exists.
    // Every other line stays byte for byte. False when the file cannot be written.
    bool write(const QString &section, const QString &key, const QString &value);

    // Where the program keeps its settings file: beside the executable, or, where that
    // directory cannot be written (an installed program), in the user's configuration directory.
    static QString locate(const QString &fileName);

private:
    QString m_path;
};
