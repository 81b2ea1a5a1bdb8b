// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fieldhelp.h"

#include "config/aprsposition.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace FieldHelp {

namespace {

// Looks up a bilingual help text by a widget's object name and turns it into a tooltip of wrapped
// plain lines. A constant table holds the texts; find() searches it, forControl() wraps the
// Chinese and the English of the entry it gets, and install() sets the result on the window's
// child widgets. forPosition() starts from the same help for the position box and adds what
// AprsPosition makes of the text typed there. Nothing is cached or changed between calls, but the
// names in the table must match the form's object names exactly, or the control simply gets no
// tooltip.
struct Help
{
    // The field's control first, then the labels that caption it.
    std::initializer_list<const char *> names;
    // Stored unwrapped and read up to the terminating zero, since no length is kept beside the
    // pointer; neither this nor the English text may be null.
    const char16_t *chinese;
    const char16_t *english;
};

// One entry per field, in the order of the form.
const Help helps[] = {
    {{"Text1", "Label4"},
     u"呼号：本台的业余无线电呼号，最多6个字符（字母和数字）。每个信标都带着它和SSID。",
     u"Callsign: the station's amateur radio callsign, up to 6 characters (letters and digits). "
     u"Every beacon carries it with the SSID."},
    {{"Combo5", "Label8", "Label9"},
     u"SSID：呼号后的编号0-15（列表1-14，也可输入0或15），区分同一呼号的各台。常用：7 手持台，"
     u"9 车载台，8 船舶或第二车载，5 手机等其他网络，10 互联网网关，11 气球和飞行器，"
     u"12 单向跟踪器，13 气象站，14 货车司机。",
     u"SSID: the number 0-15 after the callsign (the list offers 1-14; 0 and 15 may be typed) that "
     u"tells one callsign's stations apart. Usual meanings: 7 handheld, 9 car, 8 boat or second "
     u"car, 5 phone or other networks, 10 internet gateway, 11 balloon or aircraft, 12 one-way "
     u"tracker, 13 weather station, 14 truck driver."},
    {{"Combo1", "Label5"},
     u"中继路径：请求别的中继台转发几次。Non 不转发；WIDE1-1 一跳（经附近的补点中继）；"
     u"WIDE1-1 WIDE2-1 两跳，车载常用；WIDE1-1 WIDE2-2 "
     u"三跳，只用于中继稀少的地区（占用更多信道）。",
     u"Digi Path: how often other stations are asked to repeat each beacon. Non: not at all; "
     u"WIDE1-1: one hop (a nearby fill-in digipeater); WIDE1-1 WIDE2-1: two hops, usual for a car; "
     u"WIDE1-1 WIDE2-2: three hops, only where digipeaters are sparse (more load on the channel)."},
    {{"Combo7", "Label6"},
     u"符号表：/ 主表，\\ 副表。和符号代码一起决定地图上的图标。",
     u"Symbol table: / the primary table, \\ the alternate table. With the symbol code it picks "
     u"the station's icon on the map."},
    {{"Text4", "Label7"},
     u"符号代码：一个字符，在符号表中选图标，例如主表中 > 汽车、k 卡车、[ 行人、- 住宅、b 自行车、"
     u"s 船。",
     u"Symbol code: one character that picks the icon within the symbol table, for example in the "
     u"primary table > car, k truck, [ person, - house, b bicycle, s boat."},
    {{"Combo2", "Label10"},
     u"PTT延时：按下电台发射（PTT）到开始发送数据之间的等待，60-1000毫秒，让电台先完全进入发射。"
     u"太短会丢掉数据包的开头，太长浪费信道时间。只发送列表中的值。",
     u"PTT Delay: the wait between keying the radio's transmitter (PTT) and the start of the "
     u"packet, 60-1000 ms, so that the radio is fully on the air. Too short cuts off the packet's "
     u"start, too long wastes air time. Only the listed values are sent."},
    {{"Check1"},
     u"MIC-E：用MIC-E压缩格式发送位置，数据包更短。虚拟GPS打开时不可用。",
     u"MIC-E: sends the position in the compressed MIC-E format, for shorter packets. Not "
     u"available while the virtual GPS is on."},
    {{"Text7", "Label11"},
     u"注释文本：位置信标里附带的文字，最多14个字符，例如守听的频率。",
     u"Comment Text: the text carried in the position beacon, up to 14 characters, for example "
     u"the frequency listened on."},
    {{"Text6", "Label12"},
     u"状态文本：状态信标的文字，最多14个字符。",
     u"Status Text: the text of the status beacon, up to 14 characters."},
    {{"Option2_0", "Option2_1", "Option2_2"},
     u"输出：跟踪器自己串口输出的格式。KISS Out：KISS帧，供电脑上的APRS程序把跟踪器当作TNC使用；"
     u"Waypoint Out：收到的台站作为航点语句输出，供GPS或显示器使用；UI "
     u"Out：收到的数据包以可读文字输出。",
     u"Output: what the tracker's own serial port puts out. KISS Out: KISS frames, for an APRS "
     u"program on a computer using the tracker as its TNC; Waypoint Out: the stations heard as "
     u"waypoint sentences, for a GPS or a display; UI Out: the packets heard as readable text."},
    {{"Combo3", "Label14"},
     u"发射模式：Manual 只在按键时发信标；Auto 每隔延时时间自动发；Manual+Auto 两者都有；"
     u"Smart 智能信标，快速行驶和转弯时多发，静止时少发，不用延时时间；Smart+Manual "
     u"智能信标加按键。",
     u"trans Mode: when beacons go out. Manual: only when its button is pressed; Auto: every Delay "
     u"Time seconds; Manual+Auto: both; Smart: smart beaconing, more often when moving fast or "
     u"turning, rarely when standing still, without the delay time; Smart+Manual: smart and the "
     u"button."},
    {{"Text10", "Label13"},
     u"延时时间：自动信标之间的秒数，四位数字0000-9999（例如0015）。用于 Auto 和 Manual+Auto；"
     u"智能模式自己决定间隔。",
     u"Delay Time: the seconds between automatic beacons, four digits 0000-9999 (for example "
     u"0015). Used by Auto and Manual+Auto; the smart modes time their own beacons."},
    {{"Check6"},
     u"虚拟GPS：发送下面框中写的固定位置，而不是GPS接收机的位置，用于固定台或没有定位时。"
     u"打开时，符号、注释、MIC-E、发射模式和节电由位置文本代替或不用。",
     u"Virtual GPS: beacons the fixed position written in the box below instead of the GPS "
     u"receiver's, for a fixed station or a tracker without a fix. While it is on, the symbol, "
     u"comment, MIC-E, transmit mode and power saving are taken from the position text or unused."},
    {{"Text2"},
     u"虚拟GPS位置：APRS位置文本，最多27个字符：!DDMM.mmN/DDDMM.mmE，符号代码，可选 PHGphgd"
     u"（功率、天线高度、增益、方向）。打开虚拟GPS后，在框上右键“Set "
     u"position…”可从十进制度数生成。",
     u"Virtual GPS position: an APRS position text of up to 27 characters: !DDMM.mmN/DDDMM.mmE, "
     u"the symbol code, optionally PHGphgd (power, antenna height, gain, directivity). Once "
     u"Virtual GPS is on, right-click the box: \"Set position…\" builds it from decimal degrees."},
    {{"Check2"},
     u"数字中继：跟踪器作为 WIDE1-1 补点中继，转发附近台站的数据包。灰色表示此型号没有此功能。",
     u"Digi Enable: the tracker repeats nearby stations' packets as a WIDE1-1 fill-in digipeater. "
     u"Greyed when the tracker's model has no digipeater."},
    {{"Check5"},
     u"节电（90 Min "
     u"Off）：跟踪器在90分钟后自行关闭。灰色表示此型号没有此功能；虚拟GPS打开时不可用。",
     u"Save Power (90 Min Off): the tracker switches itself off after 90 minutes. Greyed when the "
     u"tracker's model has no power saving; not available while the virtual GPS is on."},
    {{"Check4"},
     u"地图纠偏（仅中国）：中国的地图使用偏移过的坐标，和GPS位置相差几百米。打开后，跟踪器在位置上"
     u"加上下面的经度和纬度偏移，使位置落在这些地图的正确地点。",
     u"地图纠偏, map-offset correction (China only): maps in China use shifted coordinates that "
     u"lie a few hundred metres from the GPS position. When on, the tracker adds the longitude "
     u"and latitude offsets below to its position, so that it shows at the right place on those "
     u"maps."},
    {{"Combo6", "Label15"},
     u"经度偏移：地图纠偏加在经度上的偏移，-45到45（跟踪器的单位）。",
     u"经度, longitude offset: what the map-offset correction adds to the longitude, -45 to 45 (in "
     u"the tracker's units)."},
    {{"Combo4", "Label16"},
     u"纬度偏移：地图纠偏加在纬度上的偏移，-45到45（跟踪器的单位）。",
     u"纬度, latitude offset: what the map-offset correction adds to the latitude, -45 to 45 (in "
     u"the tracker's units)."},
    {{"Text3", "Label2", "Label1"},
     u"收发频率：电台发射和接收的频率，单位MHz，8个字符 xxx.xxxx，例如 144.6400（中国）、"
     u"144.3900（北美）、144.8000（欧洲）。",
     u"Tx/Rx: the radio's transmit and receive frequency in MHz, 8 characters xxx.xxxx, for "
     u"example 144.6400 (China), 144.3900 (North America), 144.8000 (Europe)."},
    {{"Text5", "Label21"},
     u"CTCSS亚音：此跟踪器不使用，总是显示 ----，不读也不写。",
     u"CTCSS: not used by this tracker; always shows ----, never read or written."},
    {{"Check3"}, u"蜂鸣：跟踪器的提示音开或关。", u"Beep Enable: the tracker's beeps on or off."},
};

// Plain-text tooltips are not wrapped by Qt; lines of about this many columns read well, a
// Chinese character taking two.
constexpr int TipColumns = 72;

// Decides both how many columns a character counts for and whether a line may break before it, so
// changing the range moves the breaks as well as the widths.
bool isWide(QChar c)
{
    // Full-width punctuation such as "：" (U+FF1A) lies above this bound and counts as two columns;
    // "…" (U+2026) and the curly quotes lie below it and count as one.
    return c.unicode() >= 0x2e80;
}

// Breaks each line at a blank, or beside a Chinese character, before it grows too wide.
QString wrapped(const QString &text)
{
    QStringList lines;
    // Line breaks already in the text are kept, as each paragraph is wrapped by itself; an empty
    // one stays an empty line.
    for (const QString &paragraph : text.split(u'\n')) {
        QString line;
        int width = 0;
        // An offset into the current line, not into the paragraph; -1 means the line has no place
        // to break yet.
        qsizetype lastBreak = -1;
        for (const QChar c : paragraph) {
            // Taken before the character is appended, so the break falls in front of it. At the
            // start of a line it would be offset 0, which would split off an empty line.
            if (isWide(c) && !line.isEmpty())
                lastBreak = line.size();
            line += c;
            width += isWide(c) ? 2 : 1;
            // Taken after the blank is appended, so the blank stays at the end of the finished
            // line, where trimmed() removes it.
            if (c == u' ')
                lastBreak = line.size();
            // Checked after the character is added: 36 Chinese characters fill 72 columns, the
            // 37th makes 74, and the break recorded before it leaves 36 on the line and carries
            // one over. Without a break place the line just grows, so a long unbroken Latin word
            // is not cut.
            if (width > TipColumns && lastBreak > 0) {
                lines.append(line.left(lastBreak).trimmed());
                line = line.mid(lastBreak).trimmed();
                width = 0;
                // The carried-over part already takes up room on the new line, so its width is
                // counted again; starting from zero would let that line run too wide.
                for (const QChar rest : line)
                    width += isWide(rest) ? 2 : 1;
                // The old offset belonged to the line just split. The remainder holds no later
                // break place, because the split was made at the last one.
                lastBreak = -1;
            }
        }
        // What remains after the last break has not been added yet.
        lines.append(line);
    }
    return lines.join(u'\n');
}

// Returns a pointer into the constant table, which the caller must not delete, or nullptr for a
// name without an entry. The comparison is case-sensitive and the first match wins, so a name
// should stand in one entry only.
const Help *find(const QString &objectName)
{
    for (const Help &help : helps) {
        for (const char *name : help.names) {
            if (objectName == QLatin1String(name))
                return &help;
        }
    }
    return nullptr;
}

} // namespace

QString forControl(const QString &objectName)
{
    const Help *help = find(objectName);
    if (!help)
        return {};
    // The languages are wrapped separately, so the English starts on a line of its own instead of
    // filling up the last Chinese one.
    return wrapped(QString::fromUtf16(help->chinese)) + u"\n"_s +
           wrapped(QString::fromUtf16(help->english));
}

// Reaches only the widgets that exist at the time of the call, nested ones included, so it belongs
// after the form is built. Calling it again would replace a position box tooltip made by
// forPosition() with the general help.
void install(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString help = forControl(w->objectName());
        // A widget without help keeps whatever tooltip it already has.
        if (!help.isEmpty())
            w->setToolTip(help);
    }
}

// Only builds the text; the caller has to set it, and to ask again when the position text changes.
QString forPosition(const QString &positionText)
{
    const AprsPosition::Reading reading = AprsPosition::read(positionText);
    QString text = forControl(u"Text2"_s) + u"\n\n"_s;
    // The position may be dereferenced only once reads() has confirmed it; otherwise the problem
    // texts are used.
    if (reading.reads()) {
        const AprsPosition::Text said = AprsPosition::describe(*reading.position);
        return text + said.chinese + u"\n"_s + said.english;
    }
    // The prefix is wrapped together with the reason, so that its columns count towards the width
    // of the first line.
    return text + wrapped(u"无法识别为位置："_s + reading.problem.chinese) + u"\n"_s +
           wrapped(u"Does not read as a position: "_s + reading.problem.english);
}

} // namespace FieldHelp
