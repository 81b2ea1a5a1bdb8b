#include "config/writegroups.h"

std::span<const WriteGroup> writeGroups() { return {}; }
bool checkPasses(WriteCheck, const FieldAccess &) { return true; }
QString checkFailureMessage(WriteCheck) { return {}; }
QString preflightFailureMessage(const FieldAccess &) { return {}; }
std::optional<double> readNumber(const QString &) { return {}; }
