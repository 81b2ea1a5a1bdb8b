// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/language.h"

namespace Language {

// The locale's variables are the whole of it here.
QString displayLanguage()
{
    return {};
}

} // namespace Language
