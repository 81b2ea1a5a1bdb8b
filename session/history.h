// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Nothing lost on the tracker: every successful read and write is kept as a settings file in a
// folder of its own, so that whatever a tracker held is one step away. A file of the history is
// an ordinary profile; a section [History] says what it was (a read or a write), when, through
// which port and with which version text, which a profile's own [Tracker] never holds. Opening
// one is opening a settings file.
//
// Keeping never fails the read or the write it follows: a history that cannot be written (a full
// disk, a folder without write access) says why, and the conversation goes on. It is bounded: at
// most the newest KeptPerStation files of each tracker (callsign and SSID) and KeptBytes in all,
// the oldest removed first, never the newest of a tracker.

#include "config/profile.h"

#include <optional>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class FieldAccess;

class History
{
public:
    static constexpr int KeptPerStation = 100;
    static constexpr qint64 KeptBytes = 20 * 1024 * 1024;
    // Names a folder in place of the usual one (tests, and a user who keeps it elsewhere).
    static constexpr const char *FolderVariable = "NORVO_HISTORY_DIR";

    enum class Kind
    {
        Read,
        Write,
    };

    struct Entry
    {
        QString path;
        QDateTime time;
        Kind kind = Kind::Read;
        QString station; // "BG5ABC-7"
        QString version;
        QString port;
    };

    // A setting that differs between two profiles, as each spells it.
    struct Change
    {
        QString key;
        QString before;
        QString after;
        // Callsign: "BG5ABC" → "DL1ABC"
        QString text() const;
    };

    // The folder: the one FolderVariable names, else the user's data folder (beside the
    // settings file settingsPath for the portable Windows program).
    static QString locate(const QString &settingsPath);

    explicit History(QString folder);

    QString folder() const { return m_folder; }
    // Off: nothing is written, though what was read is still remembered for the change count.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }

    // Keeps the settings of a read or a write through port; the path written, or nothing with
    // the reason in problem(), short enough for the status display (also when the history is
    // off, with no reason). The oldest files
    // then go as the bound says.
    std::optional<QString> keep(const Profile &settings, Kind kind, const QString &version,
                                const QString &port,
                                const QDateTime &time = QDateTime::currentDateTime());
    QString problem() const { return m_problem; }
    // The problem of the last keep when it is to be told: once, until a keep succeeds again.
    QString problemToTell();

    // What the tracker on the port held as this run last read or wrote it, and its version
    // text as last read (a write keeps the one remembered when it has none).
    void remember(const QString &port, const Profile &settings, const QString &version);
    std::optional<Profile> remembered(const QString &port) const;
    QString rememberedVersion(const QString &port) const;

    // The files of the folder, newest first; station (callsign, or callsign-SSID) narrows them
    // without regard to case.
    QList<Entry> entries(const QString &station = {}) const;
    // What a file of the history says of itself; nothing for a file that is not one.
    static std::optional<Entry> describe(const QString &path);

    // The settings that differ from before to after, in the profile's key order. A callsign is
    // compared without the blanks a tracker fills it with, numbers as numbers.
    static QList<Change> changes(const Profile &before, const Profile &after);

    // The bound over stored files (any order): the indexes of those to remove, oldest first.
    struct Stored
    {
        QString station;
        QDateTime time;
        qint64 bytes = 0;
    };
    static QList<int> toRemove(const QList<Stored> &files, int perStation = KeptPerStation,
                               qint64 totalBytes = KeptBytes);

private:
    void bound();

    QString m_folder;
    bool m_enabled = true;
    QString m_problem;
    bool m_problemTold = false;
    QMap<QString, Profile> m_remembered;
    QMap<QString, QString> m_versions;
};
