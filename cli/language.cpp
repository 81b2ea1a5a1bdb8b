// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/language.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Language {

namespace {

// Holds the one language choice of the process, English until set() is called, and words messages
// by it. fromOption() and fromEnvironment() only work out a choice; the caller stores it. say()
// picks between two texts it is given, while select() has to sort the lines of a finished status
// by their characters.
Choice chosen = Choice::English;

bool hasChinese(const QString &line)
{
    for (const QChar c : line) {
        // The range also takes in full-width punctuation, so a line whose only such character is
        // "（" (U+FF08) counts as Chinese.
        if (c.unicode() >= 0x2e80 && c.unicode() <= 0xffef)
            return true;
    }
    return false;
}

} // namespace

Choice fromEnvironment()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        // The first variable that is not empty decides alone: LC_ALL=en_US with LANG=zh_CN gives
        // English.
        if (!value.isEmpty())
            return value.startsWith(u"zh"_s) ? Choice::Both : Choice::English;
    }
    return displayLanguage().startsWith(u"zh"_s) ? Choice::Both : Choice::English;
}

std::optional<Choice> fromOption(const QString &option)
{
    if (option == u"en")
        return Choice::English;
    if (option == u"zh")
        return Choice::Chinese;
    if (option == u"both")
        return Choice::Both;
    return std::nullopt;
}

void set(Choice choice)
{
    chosen = choice;
}

Choice current()
{
    return chosen;
}

QString say(const QString &english, const QString &chinese)
{
    switch (chosen) {
    case Choice::English:
        return english;
    case Choice::Chinese:
        return chinese;
    case Choice::Both:
        break;
    }
    return chinese + u'\n' + english;
}

QString select(const QString &status)
{
    if (chosen == Choice::Both)
        return status;
    // "Connection is successful(连接成功)": a line of both, English with its Chinese in brackets.
    static const QRegularExpression both(
        u"^([^()（）\\x{2e80}-\\x{ffef}]*?)\\s*[(（]([^()（）]*[\\x{2e80}-\\x{ffef}][^()（）]*)[)）]\\s*$"_s);
    const QString separator = status.contains(u"\r\n"_s) ? u"\r\n"_s : u"\n"_s;
    QStringList kept;
    for (const QString &line : status.split(separator)) {
        const QRegularExpressionMatch match = both.match(line);
        // The pattern allows no Chinese before the bracket, and a line that is only a bracket has
        // an empty first part, so both kinds are judged whole below. A line without Chinese
        // characters, even a blank one, counts as English there and is dropped when Chinese is
        // chosen.
        if (match.hasMatch() && !match.captured(1).isEmpty())
            kept.append(match.captured(chosen == Choice::Chinese ? 2 : 1));
        else if ((chosen == Choice::Chinese) == hasChinese(line))
            kept.append(line);
    }
    // A status in the other language only is shown as it is rather than not at all.
    return kept.isEmpty() ? status : kept.join(separator);
}

} // namespace Language
