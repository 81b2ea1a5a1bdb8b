// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QString>

// Which language norvo-cli speaks on standard error: both, Chinese line first, under a Chinese
// locale; English alone otherwise; or what --lang says. The window always shows both.
namespace Language {

enum class Choice
{
    English,
    Chinese,
    Both,
};

// From the locale's message category as the C library resolves it: LC_ALL, else LC_MESSAGES,
// else LANG; without any of them, the user's display language where the system has one
// (Windows). A value starting "zh" is Chinese.
Choice fromEnvironment();
// The user's display language as a locale name ("zh-CN"), where the system keeps one apart from
// the variables above (Windows); empty elsewhere. language_unix.cpp and language_windows.cpp.
QString displayLanguage();
// "en", "zh" or "both"; nothing for any other text.
std::optional<Choice> fromOption(const QString &option);

void set(Choice choice);
Choice current();

// A message of the program's own, in the chosen language: Chinese above English for both.
QString say(const QString &english, const QString &chinese);

// A status of the session, a Chinese line and an English line (sometimes more lines), kept to the
// lines of the chosen language: a line with Chinese characters is Chinese. A line of both,
// "Connection is successful(连接成功)", gives its English or its bracketed Chinese.
QString select(const QString &status);

} // namespace Language
