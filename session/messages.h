// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/serialcontrol.h"

#include <QString>

// The texts the conversation shows in the status display: a Chinese line, CR LF, an English line.
// Two kinds live elsewhere: the write's check failures beside the checks in config/ (a layer that
// cannot reach this one), and the settings-file actions' texts in ui/profileactions.cpp. Kept
// together so that they can be measured against the display, with the checks' texts: the window's
// box is small, and each message must be read whole in it at a legible size (a Chinese line and
// two English lines at most).
namespace Messages {

inline const QString CrLf = QStringLiteral("\r\n");

// The program's name, as its window's title shows it.
inline const QString ProgramName = QStringLiteral("Norvo CONFIG");
// The name and version, as a profile names the program that wrote it.
inline const QString ProgramAndVersion = ProgramName + QStringLiteral(" " NORVO_VERSION);

QString progress(int attempt, int tries);
// The last try unanswered. unsavedSettingsPath: the settings file that could not keep the port
// chosen (the conversation went on with it), or empty.
QString connectionFails(int tries, const QString &unsavedSettingsPath = {});
// The tracker answered; its report is on its way.
QString connected();
// The whole outcome of a read, composed when its last wait ends.
// historyProblem: why the history could not keep the read (said once), or empty.
QString readOutcome(bool reportCame, const QString &unsavedSettingsPath = {},
                    const QString &historyProblem = {});
// A read stopped by the user; partly: some of the report had come, so the fields hold part of it.
QString readStopped(bool partly);
QString transferRunning();
QString portOpening(const QString &portName);
QString writing();
// settingsChanged: how many settings an acknowledged write changed, when it is known (-1: not);
// historyProblem as for a read.
QString writeOutcome(bool acknowledged, int settingsChanged = -1,
                     const QString &historyProblem = {});
// A write that ended part-way: a field that can no longer be sent, or a send the port refused.
QString writeUnsendable(const QString &label, int groupsSent);
QString writeSendFailed(const QString &label, const QString &portName, int groupsSent);
// A write stopped on request (Ctrl+C of the command line) after some of its groups.
QString writeInterrupted(int groupsSent, int groups);
// A field spoiled during a pause of the write failed its check where it guards its group.
QString writeCheckFailed(const QString &checkMessage, int groupsSent);
// The port failed during a write (portFailedMessage: portFailed's) after some of its groups, which
// the tracker may now hold.
QString writeLineDropped(const QString &portFailedMessage, int groupsSent, int groups);
QString defaultsLoaded();
// The exit's "@EXIT" not taken by the port: the tracker may still be in its set-up mode.
QString exitSendFailed(const QString &portName);

// The questions before the program ends: by the "Exit" button, and by the window's close box.
QString exitQuestion();
QString closeQuestion();
// The settings file was refused or could not be read (problem: the file's own sentence, naming
// it); the program runs with its defaults and never writes over such a file.
QString settingsFileUnused(const QString &problem);

// The reason a port cannot be used, in both languages.
struct Reason
{
    QString chinese;
    QString english;
};
Reason reasonFor(SerialControl::Error error, const QString &cause);
// Why the port's last open failed, a lock file named with the process it names.
Reason reasonFor(const SerialControl &port);
// The lock file in the way, and its process (0: none, the lock is stale).
Reason lockedBy(const QString &lockFile, qint64 owner);
// A device this user may not open: the group that may (none: no group to join), and whether the
// user has joined it already but not logged in again since.
Reason permissionDenied(const QString &group, bool listed);
Reason badSetting(const QString &key);
Reason noDevice(const QString &portName, const QString &settingsPath);
Reason noPortChosen();
Reason portNameUnusable();

QString portProblem(const QString &portName, const QString &device, const Reason &reason);
QString portFailed(const QString &portName, const QString &device, const Reason &reason);

} // namespace Messages
