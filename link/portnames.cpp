#include "link/portnames.h"

namespace PortNames {
QString applyRule(const QString &chooserText) { return chooserText; }
std::optional<int> number(const QString &) { return {}; }
QString device(int, const IniFile *) { return {}; }
} // namespace PortNames
