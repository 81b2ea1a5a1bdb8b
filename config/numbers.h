// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QString>

// Numbers in fields are read the same way on every machine, whatever its locale: an optional
// sign, then decimal digits with at most one "." among them; no blanks, exponent or separators.
std::optional<double> readNumber(const QString &text);

// The whole number a field's text stands for, as the tracker takes it: a fraction goes to the
// nearest whole number, halves to the even one (2.5 gives 2, 3.5 gives 4). Nothing for a text
// that is no number, or one far beyond every value the tracker knows.
std::optional<int> wholeNumber(const QString &text);
