#include "session/messages.h"

using namespace Qt::StringLiterals;

namespace Messages {

namespace {

QString deviceText(const QString &device, bool chinese)
{
    if (!device.isEmpty())
        return device;
    return chinese ? u"无设备"_s : u"no device"_s;
}

QString sentSoFar(int groupsSent, bool chinese)
{
    if (chinese)
        return groupsSent > 0 ? u"，之前的设置已写入"_s : u"，未写入任何设置"_s;
    return groupsSent > 0 ? u"; the settings before it were written ."_s
                          : u"; nothing was written ."_s;
}

} // namespace

QString progress(int attempt, int tries)
{
    const QString n = QString::number(attempt);
    const QString of = QString::number(tries);
    return u"请立刻重新启动设备！------连接第"_s + n + u"/"_s + of + u"次......"_s + CrLf +
           u"Please restart Norvo......Connection "_s + n + u"/"_s + of + u"Times......"_s;
}

QString connectionFails(int tries)
{
    return progress(tries, tries) + CrLf + u"Connection fails(连接失败)"_s;
}

QString readOutcome(bool reportCame)
{
    return u"Connection is successful(连接成功)"_s + CrLf +
           (reportCame ? u"Read successfully(读取成功)"_s : u"Read fails(读取失败)"_s);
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

QString writeOutcome(bool acknowledged)
{
    if (acknowledged)
        return u"    写入成功！！！"_s + CrLf + u"Write successful !"_s;
    return u"    写入失败，请重试！！！"_s + CrLf + u"Write failure , Please try again !"_s;
}

QString writeUnsendable(const QString &label, int groupsSent)
{
    return u"写入中断，"_s + label + u"含有无法发送的字符"_s + sentSoFar(groupsSent, true) + CrLf +
           u"Write stopped , "_s + label + u" has characters that cannot be sent"_s +
           sentSoFar(groupsSent, false);
}

QString writeSendFailed(const QString &label, const QString &portName, int groupsSent)
{
    return u"写入中断，"_s + label + u"未能发送到串口"_s + portName + sentSoFar(groupsSent, true) +
           CrLf + u"Write stopped , "_s + label + u" could not be sent to "_s + portName +
           sentSoFar(groupsSent, false);
}

QString defaultsLoaded()
{
    return u"默认读取成功！！！"_s + CrLf + u"Default Load Successed"_s;
}

Reason reasonFor(const SerialControl &port)
{
    switch (port.error()) {
    case SerialControl::Error::NoPortNumber:
        return portNameUnusable();
    case SerialControl::Error::NoSuchDevice:
        return {u"设备不存在"_s, u"no such device"_s};
    case SerialControl::Error::Busy:
        return {u"已被其他程序占用"_s, u"it is in use by another program"_s};
    case SerialControl::Error::Locked: {
        const QString file = port.lockFile();
        if (port.lockOwner() == 0)
            return {u"锁文件"_s + file +
                        u"已失效（没有进程在使用），但无法删除；请以管理员身份删除它"_s,
                    u"the lock file "_s + file +
                        u" is stale (no process uses the port) but cannot be removed; remove it "
                        u"as root"_s};
        QString owner = QString::number(port.lockOwner());
        if (!port.lockOwnerName().isEmpty())
            owner += u" ("_s + port.lockOwnerName() + u')';
        return {u"已被进程"_s + owner + u"占用（锁文件"_s + file + u"）"_s,
                u"it is in use by process "_s + owner + u" (lock file "_s + file + u')'};
    }
    case SerialControl::Error::NotSerialPort:
        return {u"这不是串口设备"_s, u"it is not a serial port"_s};
    case SerialControl::Error::PermissionDenied:
        return {u"没有权限（请运行 sudo usermod -aG dialout $USER，然后重新登录）"_s,
                u"permission denied (run sudo usermod -aG dialout $USER, then log in again)"_s};
    case SerialControl::Error::Gone:
        return {u"设备已断开"_s, u"the device has gone"_s};
    case SerialControl::Error::BadSettings:
        return {u"串口参数无效"_s, u"the port refuses its settings"_s};
    case SerialControl::Error::None:
    case SerialControl::Error::Other:
        break;
    }
    // The system's own words, which have no Chinese.
    const QString cause = port.errorCause().isEmpty() ? port.errorString() : port.errorCause();
    return {u"系统错误："_s + cause, cause};
}

Reason badSetting(const QString &key)
{
    return {u"设置文件中的"_s + key + u"不是有效的数字"_s,
            u"the settings file's "_s + key + u" is not a usable number"_s};
}

Reason noDevice(const QString &portName, const QString &settingsPath)
{
    return {u"此端口没有对应的设备，请在"_s + settingsPath + u"的[PortMap]中加入"_s + portName +
                u"=设备路径"_s,
            u"this port has no device; add "_s + portName + u"=<device> to [PortMap] in "_s +
                settingsPath};
}

Reason noPortChosen()
{
    return {u"尚未选择串口"_s, u"no port has been chosen yet"_s};
}

Reason portNameUnusable()
{
    return {u"端口名无效"_s, u"the port name has no port number"_s};
}

QString portProblem(const QString &portName, const QString &device, const Reason &reason)
{
    const QString zhPort = portName.isEmpty() ? u"（未设置）"_s : portName;
    const QString enPort = portName.isEmpty() ? u"(not set)"_s : portName;
    return u"串口"_s + zhPort + u"（"_s + deviceText(device, true) + u"）无法打开："_s +
           reason.chinese + CrLf + u"ComPort "_s + enPort + u" ("_s + deviceText(device, false) +
           u") cannot be opened: "_s + reason.english;
}

QString portFailed(const QString &portName, const QString &device, const Reason &reason)
{
    return u"串口"_s + portName + u"（"_s + deviceText(device, true) + u"）出错，已关闭："_s +
           reason.chinese + CrLf + u"ComPort "_s + portName + u" ("_s + deviceText(device, false) +
           u") failed and was closed: "_s + reason.english;
}

QString choiceNotSaved(const QString &settingsPath)
{
    return u"端口选择未能保存(port choice not saved): "_s + settingsPath;
}

} // namespace Messages
