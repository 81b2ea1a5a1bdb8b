// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/language.h"

#include <QLocale>

namespace Language {

// Windows sets none of the locale's variables; Qt reads the user's preferred display languages
// (GetUserPreferredUILanguages) into the system locale's list, first the one Windows shows.
QString displayLanguage()
{
    return QLocale::system().uiLanguages().value(0);
}

} // namespace Language
