// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The text of an INI file held in memory: parsed once, read as often as needed, changed in place
// and turned back into bytes. Line order is kept, and section and key names are matched without
// regard to case: "[comm]" and "[Comm]" are one section.
class IniDocument
{
public:
    IniDocument();
    explicit IniDocument(const QByteArray &content);

    // Empty when the section or the key is missing; at most 254 characters.
    QString value(const QString &section, const QString &key) const;
    // The keys of a section, in file order; empty when the section is missing.
    QStringList keys(const QString &section) const;
    // Adds the section when missing; replaces the value when the key exists. Every other line
    // stays byte for byte. False, with nothing changed, for a name or value that would not stay
    // on its own line.
    bool setValue(const QString &section, const QString &key, const QString &value);

    // Removes the key's line; every other line stays. False when there is no such key.
    bool remove(const QString &section, const QString &key);

    QByteArray toBytes() const;

    struct Line
    {
        QByteArray text; // without its line end
        QByteArray end;  // "\r\n", "\n", or empty for a last line without one
    };

private:
    struct Location
    {
        qsizetype section = -1;    // index of the header line
        qsizetype sectionEnd = -1; // one past the section's last line
        qsizetype key = -1;
    };
    Location find(const QString &section, const QString &key) const;

    std::vector<Line> m_lines;
    QByteArray m_lineEnd; // of the first line with one; a new file: CR LF on Windows, LF elsewhere
};

// The settings file. It is read when first needed and again only when it has changed on disk, so
// one IniFile serves any number of reads with one parse. A file that is not a regular file, or
// is larger than MaxSize, is refused: reads give nothing and it is never written over.
class IniFile
{
public:
    static constexpr qint64 MaxSize = 1024 * 1024;

    enum class Problem
    {
        None,
        NotRegularFile, // a directory, FIFO, device, or a link to one
        TooLarge,
        CannotRead,
        CannotWrite,
    };

    explicit IniFile(QString path);

    QString path() const { return m_path; }

    // Empty when the file, the section or the key is missing, or the file is refused.
    QString read(const QString &section, const QString &key) const;
    // The keys of a section, in file order; empty when the file or the section is missing.
    QStringList keys(const QString &section) const;
    // Creates the file and the section when missing; replaces the value when the key exists.
    // Every other line stays byte for byte. The new file is written aside and renamed over the
    // old one, so a full disk or a crash leaves the old file whole. False when it is not written.
    bool write(const QString &section, const QString &key, const QString &value);
    // Removes the key's line, written as write() writes. True when the key is gone.
    bool remove(const QString &section, const QString &key);

    // The file's bytes as they were read; empty when the file is missing or refused.
    QByteArray contents() const;

    // What went wrong with the last read or write, and a sentence naming the file.
    Problem problem() const { return m_problem; }
    QString problemString() const { return m_problemString; }

    // Where the program keeps its settings file: beside the executable, or, where that
    // directory cannot be written (an installed program), in the user's configuration directory.
    static QString locate(const QString &fileName);

private:
    // The file as last parsed, when it is still the same file on disk.
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
    };
    Stamp stamp() const;
    bool load() const;
    bool save(IniDocument changed);
    void setProblem(Problem problem, const QString &text) const;

    QString m_path;
    mutable std::optional<IniDocument> m_document;
    mutable Stamp m_stamp;
    mutable Problem m_problem = Problem::None;
    mutable QString m_problemString;
};
