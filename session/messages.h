#pragma once

#include "link/serialcontrol.h"

#include <QString>

// Every text the conversation shows in the status display: a Chinese line, CR LF, an English
// line, as the tracker tool has always shown them. Kept together so that they can be measured
// against the display as a whole.
namespace Messages {

inline const QString CrLf = QStringLiteral("\r\n");

QString progress(int attempt, int tries);
QString connectionFails(int tries);
// The whole outcome of a read, composed when its last wait ends.
QString readOutcome(bool reportCame);
QString transferRunning();
QString portOpening(const QString &portName);
QString writing();
QString writeOutcome(bool acknowledged);
// A write that ended part-way: a field that can no longer be sent, or a send the port refused.
QString writeUnsendable(const QString &label, int groupsSent);
QString writeSendFailed(const QString &label, const QString &portName, int groupsSent);
QString defaultsLoaded();

// The reason a port cannot be used, in both languages.
struct Reason
{
    QString chinese;
    QString english;
};
// Why the port's last open or send failed; a lock file is named with the process it names.
Reason reasonFor(const SerialControl &port);
Reason badSetting(const QString &key);
Reason noDevice(const QString &portName, const QString &settingsPath);
Reason noPortChosen();
Reason portNameUnusable();

QString portProblem(const QString &portName, const QString &device, const Reason &reason);
QString portFailed(const QString &portName, const QString &device, const Reason &reason);
// One line added under an outcome when the chosen port could not be remembered in the settings
// file: the conversation went on with the port chosen.
QString choiceNotSaved(const QString &settingsPath);

} // namespace Messages
