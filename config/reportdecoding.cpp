#include "config/reportdecoding.h"

void decodeReport(const QString &, FieldAccess &) {}
