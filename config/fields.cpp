#include "config/fields.h"

namespace Fields {
QStringList ssidItems() { return {}; }
QStringList pttDelayItems() { return {}; }
QStringList digiPathItems() { return {}; }
QStringList symbolTableItems() { return {}; }
QStringList offsetItems() { return {}; }
QStringList transModeItems() { return {}; }
QStringList outputModeCaptions() { return {}; }
int maxTypedLength(Field) { return 0; }
QChar ssidChar(int ssid) { return QChar(48 + ssid); }
int ssidFromChar(QChar c) { return c.unicode() - 48; }
QChar offsetChar(int offset) { return QChar(80 + offset); }
int offsetFromChar(QChar c) { return c.unicode() - 80; }
} // namespace Fields
