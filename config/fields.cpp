// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/fields.h"

using namespace Qt::StringLiterals;

namespace Fields {

namespace {

QStringList numberItems(int first, int last)
{
    QStringList items;
    items.reserve(last - first + 1);
    for (int n = first; n <= last; ++n)
        items.append(QString::number(n));
    return items;
}

// -16 would be encoded as "@", which opens every command; the tracker uses the code of -47.
constexpr int displacedOffset = -16;
constexpr char16_t displacedOffsetCode = u'!';

} // namespace

// The lists are built once: the report decoding asks for them with every line it decodes.
QStringList ssidItems()
{
    static const QStringList items = numberItems(1, 14);
    return items;
}

QStringList pttDelayItems()
{
    static const QStringList items = {u"60ms"_s,  u"120ms"_s, u"180ms"_s, u"300ms"_s,
                                      u"480ms"_s, u"600ms"_s, u"1000ms"_s};
    return items;
}

QStringList digiPathItems()
{
    static const QStringList items = {u"Non"_s, u"WIDE1-1"_s, u"WIDE1-1 WIDE2-1"_s,
                                      u"WIDE1-1 WIDE2-2"_s};
    return items;
}

QStringList symbolTableItems()
{
    static const QStringList items = {u"/"_s, u"\\"_s};
    return items;
}

QStringList offsetItems()
{
    static const QStringList items = numberItems(-45, 45);
    return items;
}

QStringList transModeItems()
{
    static const QStringList items = {u"Manual"_s, u"Auto"_s, u"Manual+Auto"_s, u"Smart"_s,
                                      u"Smart+Manual"_s};
    return items;
}

QStringList outputModeCaptions()
{
    static const QStringList items = {u"KISS Out"_s, u"Waypoint Out"_s, u"UI Out"_s};
    return items;
}

int maxTypedLength(Field field)
{
    switch (field) {
    case Field::Callsign:
        return 6;
    case Field::SymbolCode:
        return 1;
    case Field::CommentText:
    case Field::StatusText:
        return 14;
    case Field::DelayTime:
        return 4;
    case Field::VirtualGpsPosition:
        return 27;
    case Field::Frequency:
        return 8;
    default:
        return 0;
    }
}

QChar ssidChar(int ssid)
{
    return QChar(char16_t(ssidBias + ssid));
}

int ssidFromChar(QChar c)
{
    return c.unicode() - ssidBias;
}

QChar offsetChar(int offset)
{
    if (offset == displacedOffset)
        return QChar(displacedOffsetCode);
    return QChar(char16_t(offsetBias + offset));
}

int offsetFromChar(QChar c)
{
    if (c.unicode() == displacedOffsetCode)
        return displacedOffset;
    return c.unicode() - offsetBias;
}

} // namespace Fields

bool Fields::delayTimeEditable(const QString &transMode)
{
    return transMode != u"Smart"_s && transMode != u"Smart+Manual"_s;
}
