// SPDX-License-Identifier: GPL-3.0-or-later
// norvo-cli history: the reads and writes kept, newest first; --last only the newest's path.
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/language.h"
#include "cli/terminalview.h"
#include "session/history.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// A field of a tab-separated line: what the tracker reported may hold anything.
QString field(QString text)
{
    // Each tab, line feed and carriage return becomes one blank, so an entry stays on one line and
    // its columns stay where a script looks for them: "a\tb" is printed as "a b".
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

} // namespace

Status commandHistory(const CommandLine &line)
{
    const History &history = *line.history();
    // Without a CALLSIGN this is an empty string, which also picks the message below that names
    // only the folder.
    const QString station = line.files().value(0);
    const QList<History::Entry> entries = history.entries(station);
    const QString folder = QDir::toNativeSeparators(history.folder());
    // This test comes before --last is looked at, since constFirst() needs a list with at least
    // one entry.
    if (entries.isEmpty()) {
        // Two texts go into one arg() call, so a "%2" inside the callsign is not filled in, and
        // the Chinese text can name the folder first.
        tell(station.isEmpty() ? Language::say(u"no reads or writes are kept in %1"_s,
                                               u"%1 中没有保存的读写记录"_s)
                                     .arg(folder)
                               : Language::say(u"no reads or writes of %1 are kept in %2"_s,
                                               u"%2 中没有 %1 的读写记录"_s)
                                     .arg(station, folder));
        return FileProblem;
    }
    if (line.last()) {
        // The path stands alone on stdout, ready for a shell's command substitution.
        printData((QDir::toNativeSeparators(entries.constFirst().path) + u'\n').toUtf8());
        return Success;
    }
    QByteArray out;
    for (const History::Entry &entry : entries) {
        const QStringList fields = {
            entry.time.toString(Qt::ISODate),
            entry.kind == History::Kind::Read ? u"read"_s : u"write"_s,
            field(entry.station),
            field(entry.version),
            field(entry.port),
            QDir::toNativeSeparators(entry.path),
        };
        out += fields.join(u'\t').toUtf8() + '\n';
    }
    printData(out);
    return Success;
}
