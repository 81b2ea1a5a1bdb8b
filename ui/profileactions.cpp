// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/profileactions.h"

#include "config/fieldaccess.h"
#include "config/fields.h"
#include "link/inifile.h"
#include "session/messages.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QMimeData>
#include <QStandardPaths>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString CrLf = u"\r\n"_s;
const QString FolderSection = u"Files"_s;
const QString FolderKey = u"LastFolder"_s;

QString fileFilter()
{
    return u"Norvo settings (*%1);;All files (*)"_s.arg(QLatin1String(Profile::suffix));
}

// The one local file a drag carries, or nothing.
QString draggedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// A name to offer for a new file: the station's callsign and SSID, kept to characters that are
// safe in a file name anywhere, since they come from the tracker.
QString suggestedName(const FieldAccess &fields)
{
    QString name;
    const QString station =
        fields.text(Field::Callsign).trimmed() + u'-' + fields.text(Field::Ssid).trimmed();
    for (const QChar c : station) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
            c == u'-')
            name += c;
    }
    if (name.isEmpty() || name == u"-")
        name = u"tracker"_s;
    return name + QLatin1String(Profile::suffix);
}

// The keys a note names, the first few of them: the display is small, and its tooltip is the
// same message.
QString someKeys(const QStringList &keys)
{
    constexpr qsizetype shown = 2;
    QString list = keys.mid(0, shown).join(u", "_s);
    if (keys.size() > shown)
        list += u" +%1"_s.arg(keys.size() - shown);
    return list;
}

// What the file holds that this program does not take, or not as it stands: the keys that name
// no field, and the texts longer than their boxes, with the box's limit. The display has room for
// three lines, so the names stand once, in the English line (they are the same in both
// languages).
QString notes(const QString &chinese, const QString &english, const QStringList &unknownKeys,
              const QList<ProfileError> &warnings)
{
    QString zh = chinese;
    QString en = english;
    if (!unknownKeys.isEmpty())
        en += u"; keys not recognised: "_s + someKeys(unknownKeys);
    QMap<int, QStringList> longerThan; // by the limit of their boxes
    for (const ProfileError &warning : warnings) {
        for (const Profile::Key &key : Profile::keys()) {
            if (key.name == warning.key && key.field)
                longerThan[Fields::maxTypedLength(*key.field)].append(key.name);
        }
    }
    for (auto it = longerThan.cbegin(); it != longerThan.cend(); ++it)
        en += u"; longer than the box (%1): %2"_s.arg(it.key()).arg(someKeys(it.value()));
    if (!unknownKeys.isEmpty() && !longerThan.isEmpty())
        zh += u"；有未识别的键和长于输入框的文本"_s;
    else if (!unknownKeys.isEmpty())
        zh += u"；有未识别的键"_s;
    else if (!longerThan.isEmpty())
        zh += u"；有长于输入框的文本"_s;
    return zh + CrLf + en;
}

} // namespace

QString ProfileMessages::loaded(const QString &name, const QStringList &unknownKeys,
                                const QList<ProfileError> &warnings)
{
    // With notes, the file just chosen goes unnamed: they need the room.
    if (unknownKeys.isEmpty() && warnings.isEmpty())
        return u"设置文件读取成功："_s + name + CrLf + u"Settings loaded from "_s + name;
    return notes(u"设置文件读取成功"_s, u"Settings loaded"_s, unknownKeys, warnings);
}

QString ProfileMessages::saved(const QString &shownPath, const QList<ProfileError> &warnings)
{
    return notes(u"设置已保存到 "_s + shownPath, u"Settings saved to "_s + shownPath, {}, warnings);
}

ProfileActions::ProfileActions(const Window &window, const QString &settingsPath)
    : QObject(window.widget), m_window(window), m_settingsPath(settingsPath),
      m_open(new QAction(u"Open settings file…"_s, window.widget)),
      m_save(new QAction(u"Save settings to file…"_s, window.widget))
{
    m_open->setShortcut(QKeySequence::Open);
    m_save->setShortcut(QKeySequence::Save);
    connect(m_open, &QAction::triggered, this, &ProfileActions::chooseAndOpen);
    connect(m_save, &QAction::triggered, this, &ProfileActions::chooseAndSave);

    QWidget *w = window.widget;
    w->addActions({m_save, m_open});
    // Right-clicks on groups reach the window; the bare face is a control of its own.
    for (QWidget *face : {w, window.background}) {
        face->setContextMenuPolicy(Qt::ActionsContextMenu);
        if (face != w)
            face->addActions({m_save, m_open});
    }

    // A file dropped on a text box opens like one dropped anywhere else, instead of becoming
    // its text.
    w->setAcceptDrops(true);
    w->installEventFilter(this);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool ProfileActions::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (draggedFile(drag->mimeData()).isEmpty())
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = draggedFile(drop->mimeData());
        if (path.isEmpty())
            break;
        drop->acceptProposedAction();
        open(path);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool ProfileActions::open(const QString &path)
{
    ProfileError error;
    QList<ProfileError> warnings;
    // What a tracker reported is shown as it came, even a value wider than a write takes; the
    // write's own check names it.
    const auto profile = Profile::load(path, &error, &warnings, Profile::Use::Keep);
    const QString name = QFileInfo(path).fileName();
    if (!profile) {
        QString where = name;
        if (error.line > 0)
            where += u"，第%1行"_s.arg(error.line);
        if (!error.key.isEmpty())
            where += u"，"_s + error.key;
        m_window.showStatus(u"设置文件无法读取："_s + where + CrLf + u"Cannot open "_s +
                            error.message());
        return false;
    }
    profile->applyTo(*m_window.fields, m_window.runRules);
    m_opened = *profile;
    rememberFolder(path);
    m_window.enableButtons();
    m_window.showStatus(ProfileMessages::loaded(name, profile->unknownKeys(), warnings));
    return true;
}

void ProfileActions::settingsReplaced()
{
    m_opened = Profile();
}

bool ProfileActions::save(const QString &path)
{
    // What a file carries beyond the settings (keys this program does not know, other sections,
    // comments) belongs to that file: a save over a settings file keeps its own, and a new file
    // takes those of the file the fields were filled from, unless they have been replaced since.
    Profile profile = m_opened;
    if (QFileInfo(path).isFile()) {
        ProfileError ignored;
        if (auto existing = Profile::load(path, &ignored))
            profile = *existing;
    }
    profile.readFields(*m_window.fields);
    QString error;
    QList<ProfileError> warnings;
    if (!profile.save(path, Messages::ProgramAndVersion, &error, &warnings)) {
        m_window.showStatus(u"设置文件无法保存"_s + CrLf + u"Cannot save settings: "_s + error);
        return false;
    }
    rememberFolder(path);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    m_window.showStatus(ProfileMessages::saved(shown, warnings));
    return true;
}

void ProfileActions::chooseAndOpen()
{
    QFileDialog dialog(m_window.widget, u"Open settings file"_s, startFolder(), fileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        open(dialog.selectedFiles().constFirst());
}

void ProfileActions::chooseAndSave()
{
    QFileDialog dialog(m_window.widget, u"Save settings to file"_s, startFolder(), fileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QLatin1String(Profile::suffix).mid(1));
    dialog.selectFile(suggestedName(*m_window.fields));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        save(dialog.selectedFiles().constFirst());
}

QString ProfileActions::startFolder() const
{
    const QString folder = IniFile(m_settingsPath).read(FolderSection, FolderKey);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    // Before any file: where the user keeps documents, not among the profile's own folders.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void ProfileActions::rememberFolder(const QString &path)
{
    IniFile(m_settingsPath).write(FolderSection, FolderKey, QFileInfo(path).absolutePath());
}
