// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli diff: two profiles compared setting by setting; status 1 when they differ.
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/language.h"
#include "cli/terminalview.h"
#include "config/profile.h"
#include "session/history.h"

using namespace Qt::StringLiterals;

Status commandDiff(const CommandLine &line)
{
    QList<Profile> profiles;
    for (const QString &path : line.files()) {
        ProfileError error;
        // Kept files are compared as they stand, a value wider than a write takes among them.
        const auto profile = Profile::load(path, &error, nullptr, Profile::Use::Keep);
        if (!profile) {
            tell(error.message());
            return FileProblem;
        }
        profiles.append(*profile);
    }
    const QList<History::Change> changes = History::changes(profiles.at(0), profiles.at(1));
    QByteArray out;
    for (const History::Change &change : changes)
        out += change.text().toUtf8() + '\n';
    printData(out);
    if (changes.isEmpty()) {
        tell(Language::say(u"the profiles hold the same settings"_s, u"两个文件的设置相同"_s));
        return Success;
    }
    tell(Language::say(u"%1 setting(s) differ"_s, u"有%1项设置不同"_s).arg(changes.size()));
    return DiffersFromFile;
}
