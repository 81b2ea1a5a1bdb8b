// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/messages.h"

#include "link/portnames.h"

using namespace Qt::StringLiterals;

namespace Messages {

namespace {

// Builds the bilingual texts that tell a user how reading, writing and opening a port went. The
// usual shape is a Chinese line, CrLf and an English line, and details are appended to the end of
// each line rather than put on a third. Port errors first become a Reason holding both languages,
// which portProblem() and portFailed() then set into a sentence naming the port and its device.
// writeCheckFailed() and writeLineDropped() take a finished message apart at its first CrLf to
// extend both halves, so they depend on that shape. Nothing here keeps state between calls.
QString deviceText(const QString &device, bool chinese)
{
    if (!device.isEmpty())
        return device;
    return chinese ? u"无设备"_s : u"no device"_s;
}

// A port and, in brackets, its device; where ports are their own devices (Windows) the port
// alone, as there is nothing more to name.
QString portText(const QString &port, const QString &device, bool chinese)
{
    // Elsewhere a missing device is still spelled out, as in "COM3 (no device)".
    if (PortNames::namesAreDevices() && (device.isEmpty() || device == port))
        return port;
    return chinese ? port + u"（"_s + deviceText(device, true) + u"）"_s
                   : port + u" ("_s + deviceText(device, false) + u")"_s;
}

// Added to a read's last message when the settings file could not keep the port chosen; the read
// went on with it.
const QString NotSavedChinese = u"；端口选择未能保存到设置文件"_s;
// Begins with its own separator, so it can follow a sentence directly. The path appears here only;
// the Chinese ending does without it.
QString notSavedEnglish(const QString &settingsPath)
{
    return u" ; the port choice could not be saved in "_s + settingsPath;
}

// Both forms open with a separator, and the English one closes with " .", so the text before it
// must not end in a full stop of its own.
QString sentSoFar(int groupsSent, bool chinese)
{
    if (chinese)
        return groupsSent > 0 ? u"，之前的设置已写入"_s : u"，未写入任何设置"_s;
    return groupsSent > 0 ? u"; the settings before it were written ."_s
                          : u"; nothing was written ."_s;
}

// Attempts are counted from 1 as shown: 2 of 5 gives "2/5".
QString tryChinese(int attempt, int tries)
{
    return u"连接第"_s + QString::number(attempt) + u"/"_s + QString::number(tries) + u"次......"_s;
}

QString tryEnglish(int attempt, int tries)
{
    return u"Connection "_s + QString::number(attempt) + u"/"_s + QString::number(tries) +
           u"Times......"_s;
}

} // namespace

// connectionFails() repeats this wording when no path is given, so on the last attempt only the
// ending of each line changes.
QString progress(int attempt, int tries)
{
    return u"请立刻重新启动设备！------"_s + tryChinese(attempt, tries) + CrLf +
           u"Please restart Norvo......"_s + tryEnglish(attempt, tries);
}

namespace {

// A history that could not keep a read or a write, said at the end of each language's line (a
// line of its own would not fit): "；未存入历史记录", " ; history not kept: REASON". Empty without
// a problem. The reason's brackets would be taken for those of the Chinese in a line of both.
QString historyNotKept(const QString &problem, bool chinese)
{
    // Being empty without a problem lets callers append the result unconditionally.
    if (problem.isEmpty())
        return {};
    if (chinese)
        return u"；未存入历史记录"_s;
    QString reason = problem;
    // A reason "no space (disk full)" ends up as "no space [disk full]".
    reason.replace(u'(', u'[').replace(u')', u']');
    return u" ; history not kept: "_s + reason;
}

} // namespace

// The failure goes at the end of each language's line: a line of its own would not fit.
QString connectionFails(int tries, const QString &unsavedSettingsPath)
{
    // The count shows the last attempt, for 5 tries "Connection 5/5Times......Connection fails".
    // When the settings file was not saved, the request to restart is dropped and the notice with
    // the path takes its room.
    if (unsavedSettingsPath.isEmpty())
        return u"请立刻重新启动设备！------"_s + tryChinese(tries, tries) + u"连接失败"_s + CrLf +
               u"Please restart Norvo......"_s + tryEnglish(tries, tries) + u"Connection fails"_s;
    return tryChinese(tries, tries) + u"连接失败"_s + NotSavedChinese + CrLf +
           tryEnglish(tries, tries) + u"Connection fails"_s + notSavedEnglish(unsavedSettingsPath);
}

// Ends in CrLf, leaving the second line blank. The plain form of readOutcome() starts with the
// same text and fills that line.
QString connected()
{
    return u"Connection is successful(连接成功)"_s + CrLf;
}

// With nothing to add, each line holds both languages, the connection above and the read below.
// Any notice switches to one line per language, so that each can carry its endings.
QString readOutcome(bool reportCame, const QString &unsavedSettingsPath,
                    const QString &historyProblem)
{
    // Fetched first because its being empty helps to choose the form.
    const QString history = historyNotKept(historyProblem, false);
    if (unsavedSettingsPath.isEmpty() && history.isEmpty())
        return u"Connection is successful(连接成功)"_s + CrLf +
               (reportCame ? u"Read successfully(读取成功)"_s : u"Read fails(读取失败)"_s);
    // Both notices may apply at once; the settings file's then comes before the history's.
    const bool unsaved = !unsavedSettingsPath.isEmpty();
    return u"连接成功，"_s + (reportCame ? u"读取成功"_s : u"读取失败"_s) +
           (unsaved ? NotSavedChinese : QString()) + historyNotKept(historyProblem, true) + CrLf +
           u"Connection is successful , "_s +
           (reportCame ? u"read successfully"_s : u"read fails"_s) +
           (unsaved ? notSavedEnglish(unsavedSettingsPath) : QString()) + history;
}

// partly adds the warning that the settings on show may be a mixture or incomplete.
QString readStopped(bool partly)
{
    if (partly)
        return u"读取已停止，显示的设置可能不完整"_s + CrLf +
               u"Read stopped ; the settings shown may be incomplete"_s;
    return u"读取已停止"_s + CrLf + u"Read stopped"_s;
}

QString transferRunning()
{
    return u"正在读写设备，请稍候！"_s + CrLf + u"A read or write is running, please wait !"_s;
}

QString portOpening(const QString &portName)
{
    return u"串口"_s + portName + u"已经打开,正在连接......"_s + CrLf + u"ComPort"_s + portName +
           u" is Open , Connecting....."_s;
}

QString writing()
{
    return u"正在写入......"_s + CrLf + u"Writing ...... "_s;
}

// A negative settingsChanged means no count is given, while 0 is stated as "no setting changed".
// Count and history notice share one pair of brackets: "Write successful ! (3 settings changed ;
// history not kept: no folder)". Without an acknowledgement both are ignored.
QString writeOutcome(bool acknowledged, int settingsChanged, const QString &historyProblem)
{
    if (acknowledged) {
        QString chinese;
        QString english;
        if (settingsChanged == 0) {
            chinese = u"没有改动设置"_s;
            english = u"no setting changed"_s;
        } else if (settingsChanged > 0) {
            chinese = u"改动了%1项设置"_s.arg(settingsChanged);
            english = (settingsChanged == 1 ? u"1 setting changed"_s
                                            : u"%1 settings changed"_s.arg(settingsChanged));
        }
        if (!historyProblem.isEmpty()) {
            chinese += historyNotKept(historyProblem, true);
            english += historyNotKept(historyProblem, false);
            // With no count before it, the notice comes first in the brackets and its separator
            // has to go: one character "；" in Chinese, three in " ; ". The result is "(history not
            // kept: no folder)".
            if (settingsChanged < 0) {
                chinese.remove(0, 1);
                english.remove(0, 3);
            }
        }
        // The two texts are filled together, so testing one is enough.
        if (chinese.isEmpty())
            return u"    写入成功！！！"_s + CrLf + u"Write successful !"_s;
        return u"    写入成功！！！（"_s + chinese + u"）"_s + CrLf + u"Write successful ! ("_s +
               english + u")"_s;
    }
    return u"    写入失败，请重试！！！"_s + CrLf + u"Write failure , Please try again !"_s;
}

// label goes unchanged into both lines, so it has to make sense in either language.
QString writeUnsendable(const QString &label, int groupsSent)
{
    return u"写入中断，"_s + label + u"含有无法发送的字符"_s + sentSoFar(groupsSent, true) + CrLf +
           u"Write stopped , "_s + label + u" has characters that cannot be sent"_s +
           sentSoFar(groupsSent, false);
}

// Differs from writeUnsendable() in the cause: here the port did not take the text, so the port is
// named.
QString writeSendFailed(const QString &label, const QString &portName, int groupsSent)
{
    return u"写入中断，"_s + label + u"未能发送到串口"_s + portName + sentSoFar(groupsSent, true) +
           CrLf + u"Write stopped , "_s + label + u" could not be sent to "_s + portName +
           sentSoFar(groupsSent, false);
}

QString exitSendFailed(const QString &portName)
{
    return u"退出命令(@EXIT)未能发送到串口"_s + portName + u"，设备可能仍在设置模式"_s + CrLf +
           u"@EXIT could not be sent to "_s + portName +
           u" ; the tracker may still be in its set-up mode ."_s;
}

// The two languages number their places differently. For 3 of 8 groups the Chinese gives the total
// first, then the 3, while the English reads "after 3 of 8"; the order of the arg() calls follows
// from that.
QString writeInterrupted(int groupsSent, int groups)
{
    return u"写入已停止，已发送%1组设置中的%2组"_s.arg(groups).arg(groupsSent) +
           sentSoFar(groupsSent, true) + CrLf +
           u"Write stopped after %1 of %2 setting groups"_s.arg(groupsSent).arg(groups) +
           sentSoFar(groupsSent, false);
}

// checkMessage must have its Chinese line, a CrLf and its English line, as the split relies on it.
QString writeCheckFailed(const QString &checkMessage, int groupsSent)
{
    const qsizetype end = checkMessage.indexOf(CrLf);
    QString english = checkMessage.mid(end + CrLf.size());
    // The closing " ." moves to the very end: "X is wrong ." with no group sent becomes "X is
    // wrong ; nothing was written ."
    if (english.endsWith(u" ."_s))
        english.chop(2);
    return checkMessage.left(end) + sentSoFar(groupsSent, true) + CrLf + english + u" "_s +
           sentSoFar(groupsSent, false);
}

// Needs the same two-line shape, which portFailed() produces. arg() is applied to the added
// endings alone, so a '%' in the port's message is left untouched.
QString writeLineDropped(const QString &portFailedMessage, int groupsSent, int groups)
{
    const qsizetype end = portFailedMessage.indexOf(CrLf);
    return portFailedMessage.left(end) + u"；已发送%1/%2组"_s.arg(groupsSent).arg(groups) + CrLf +
           portFailedMessage.mid(end + CrLf.size()) +
           u" ; %1 of %2 setting groups went out ."_s.arg(groupsSent).arg(groups);
}

QString defaultsLoaded()
{
    return u"默认读取成功！！！"_s + CrLf + u"Default Load Successed"_s;
}

QString exitQuestion()
{
    return u"是否退出(EXIT) ?"_s;
}

QString closeQuestion()
{
    return u"是否退出(Exit) ?"_s;
}

// problem goes only into the English line; the Chinese one states the outcome without the cause.
QString settingsFileUnused(const QString &problem)
{
    return u"设置文件无法使用，程序以默认设置启动"_s + CrLf + problem +
           u" ; the program started with its defaults"_s;
}

// Works from the error alone, so a lock or a refused permission gets its general wording here. The
// overload taking the port adds the details.
Reason reasonFor(SerialControl::Error error, const QString &cause)
{
    switch (error) {
    case SerialControl::Error::NoPortNumber:
        return portNameUnusable();
    case SerialControl::Error::NoSuchDevice:
        // Windows numbers a cable's port itself; Device Manager shows which number it took.
        if (PortNames::namesAreDevices())
            return {u"串口不存在，见设备管理器"_s, u"no such port, see Device Manager"_s};
        return {u"设备不存在"_s, u"no such device"_s};
    case SerialControl::Error::Busy:
        return {u"已被其他程序占用"_s, u"it is in use by another program"_s};
    case SerialControl::Error::Locked:
        return {u"已被其他程序锁定"_s, u"another program has locked it"_s};
    case SerialControl::Error::NotSerialPort:
        return {u"这不是串口设备"_s, u"it is not a serial port"_s};
    case SerialControl::Error::PermissionDenied:
        // An empty group selects the plain "permission denied".
        return permissionDenied({}, false);
    case SerialControl::Error::Gone:
        return {u"设备已断开"_s, u"the device has gone"_s};
    case SerialControl::Error::BadSettings:
        return {u"串口参数无效"_s, u"the port refuses its settings"_s};
    // There is no default label, so a compiler that checks switches can point out an Error value
    // added later and not handled here.
    case SerialControl::Error::None:
    case SerialControl::Error::Other:
        break;
    }
    // The system's own words, which have no Chinese.
    return {u"系统错误："_s + cause, cause};
}

// Locked and PermissionDenied are picked out first because the port knows more about them: the
// lock file and its owner, or the group that grants access. The rest goes by error and cause.
Reason reasonFor(const SerialControl &port)
{
    if (port.error() == SerialControl::Error::Locked)
        return lockedBy(port.lockFile(), port.lockOwner());
    if (port.error() == SerialControl::Error::PermissionDenied)
        return permissionDenied(port.accessGroup(), port.listedInAccessGroup());
    return reasonFor(port.error(), port.errorCause());
}

// Short enough for the display: the lock file is named on the English line only, and the
// program's name only in the serial control's own text.
Reason lockedBy(const QString &lockFile, qint64 owner)
{
    // An owner of 0 means that no process holds the lock, so the advice is to delete the file. Any
    // other value is shown as a process number, such as "PID 4321 holds it: ".
    if (owner == 0)
        return {u"锁文件已失效，需以root删除"_s, u"stale lock: sudo rm "_s + lockFile};
    const QString pid = QString::number(owner);
    return {u"被进程"_s + pid + u"锁定"_s, u"PID "_s + pid + u" holds it: "_s + lockFile};
}

// The empty group has to be tested first, as both later texts name it. Someone already listed in
// the group is told to log in again, because a new membership takes effect only at login.
Reason permissionDenied(const QString &group, bool listed)
{
    if (group.isEmpty())
        return {u"没有权限"_s, u"permission denied"_s};
    if (listed)
        return {u"没有权限，请重新登录"_s,
                u"permission denied; log in again to use the group "_s + group};
    return {u"没有权限，请加入"_s + group + u"组"_s,
            u"permission denied; join the group "_s + group};
}

Reason badSetting(const QString &key)
{
    return {u"设置文件的"_s + key + u"不是数字"_s,
            u"the settings file's "_s + key + u" is not a number"_s};
}

Reason noDevice(const QString &portName, const QString &settingsPath)
{
    // Every COMn from COM1 on is a port name there; only one below it has no device.
    if (PortNames::namesAreDevices())
        return portNameUnusable();
    // For COM3 the English reads "add COM3=<device> to [PortMap] in" and the path; "<device>" is
    // meant literally, for the user to fill in.
    return {u"请在[PortMap]中加入"_s + portName + u"=设备路径"_s,
            u"add "_s + portName + u"=<device> to [PortMap] in "_s + settingsPath};
}

Reason noPortChosen()
{
    return {u"尚未选择串口"_s, u"no port has been chosen yet"_s};
}

// Shared by the NoPortNumber error and by noDevice() where ports are their own devices.
Reason portNameUnusable()
{
    return {u"端口名无效"_s, u"the port name has no port number"_s};
}

QString portProblem(const QString &portName, const QString &device, const Reason &reason)
{
    // Replaced before portText() is called, so with no device either the result is "(not set)"
    // where ports are devices and "(not set) (no device)" elsewhere.
    const QString zhPort = portName.isEmpty() ? u"（未设置）"_s : portName;
    const QString enPort = portName.isEmpty() ? u"(not set)"_s : portName;
    return u"串口"_s + portText(zhPort, device, true) + u"无法打开："_s + reason.chinese + CrLf +
           u"ComPort "_s + portText(enPort, device, false) + u" cannot be opened: "_s +
           reason.english;
}

// Unlike portProblem(), the port's name is used as given, even when empty.
QString portFailed(const QString &portName, const QString &device, const Reason &reason)
{
    return u"串口"_s + portText(portName, device, true) + u"出错，已关闭："_s + reason.chinese +
           CrLf + u"ComPort "_s + portText(portName, device, false) +
           u" failed and was closed: "_s + reason.english;
}

} // namespace Messages
