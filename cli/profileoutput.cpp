// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/profileoutput.h"

#include "cli/language.h"
#include "cli/terminalview.h"
#include "session/history.h"
#include "session/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {

// Decides where a profile goes and reports on it: the data goes to stdout or a file, and whatever
// is said about it goes through tell, so the two never mix in a pipe. checkOutput tests the
// destination without writing the profile, while output does the writing and reports its own
// failures, since the destination can change in between. Both use toStdout, so they agree on what
// counts as stdout.
bool toStdout(const QString &path)
{
    return path.isEmpty() || path == u"-";
}

// Why the profile could not be saved to path; empty when it can be saved.
QString outputProblem(const QString &path, bool replace)
{
    if (toStdout(path))
        return {};
    const QFileInfo file(path);
    // This comes before the test for an existing file: a folder exists too, and --force could not
    // replace it.
    if (file.isDir())
        return u"%1 is a folder"_s.arg(path);
    if (file.exists() && !replace)
        return u"%1 exists; --force replaces it"_s.arg(path);
    // For a bare name such as "a.ini" this is the current folder, so the messages below can name a
    // real path.
    const QString folder = file.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return u"cannot save to %1: the folder %2 does not exist"_s.arg(path, folder);
    if (!folderInfo.isDir())
        return u"cannot save to %1: %2 is not a folder"_s.arg(path, folder);
    // The file is saved as a new file beside it, renamed over it once whole: what must be
    // possible is making a file in the folder.
    QTemporaryFile probe(QDir(folder).filePath(u".norvo-cli-XXXXXX"_s));
    // Opening creates the file, which tests the folder's real permissions; the probe's destructor
    // removes it again on return.
    if (!probe.open())
        return u"cannot save to %1: %2"_s.arg(path, probe.errorString());
    return {};
}

} // namespace

void tellNotes(const QList<ProfileError> &warnings, const QString &path,
               const QStringList &unknownKeys)
{
    for (const ProfileError &warning : warnings)
        tell(u"warning: "_s + warning.message());
    if (!unknownKeys.isEmpty())
        tell(u"warning: %1: keys not recognised: %2"_s.arg(path, unknownKeys.join(u", "_s)));
}

Status checkOutput(const QString &path, bool replace)
{
    const QString problem = outputProblem(path, replace);
    if (problem.isEmpty())
        return Success;
    tell(problem);
    return FileProblem;
}

void tellChanges(const Profile &before, const Profile &after)
{
    const QList<History::Change> changes = History::changes(before, after);
    if (changes.isEmpty()) {
        tell(Language::say(u"the write changes nothing: the tracker holds these settings"_s,
                           u"写入不会改动任何设置：设备已保存这些设置"_s));
        return;
    }
    QString text = Language::say(u"the write changes %1 setting(s):"_s, u"写入将改动%1项设置："_s)
                       .arg(changes.size());
    for (const History::Change &change : changes)
        text += u"\n  "_s + change.text();
    tell(text);
}

Status output(const Profile &profile, const QString &path)
{
    const QString program = Messages::ProgramAndVersion;
    QList<ProfileError> warnings;
    if (toStdout(path)) {
        ProfileError error;
        // The whole text is built in memory first, so a failure here leaves stdout empty instead
        // of cut short.
        const auto bytes = profile.written(program, u"stdout"_s, &error, &warnings);
        if (!bytes) {
            tell(u"cannot write the settings: "_s + error.message());
            return FileProblem;
        }
        tellNotes(warnings);
        printData(*bytes);
        return Success;
    }
    QString error;
    // Warnings are told only after a successful save; on failure the error stands alone.
    if (!profile.save(path, program, &error, &warnings)) {
        tell(Language::say(u"cannot save the settings: %1"_s, u"设置无法保存：%1"_s).arg(error));
        return FileProblem;
    }
    tellNotes(warnings);
    tell(Language::say(u"settings saved to %1"_s, u"设置已保存到 %1"_s).arg(path));
    return Success;
}
