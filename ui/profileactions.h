// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/profile.h"

#include <functional>
#include <QObject>
#include <QString>

class FieldAccess;
class QAction;
class QWidget;

// What the status display says of settings files, both languages, lines separated by CR LF.
namespace ProfileMessages {
// Taken from the file: names the keys the file has that name no field, and the texts longer
// than their boxes.
QString loaded(const QString &name, const QStringList &unknownKeys,
               const QList<ProfileError> &warnings);
QString saved(const QString &shownPath, const QList<ProfileError> &warnings);
} // namespace ProfileMessages

// The window's settings to and from profile files: "Save settings to file…" (Ctrl+S) and
// "Open settings file…" (Ctrl+O), the same two in the context menu of the window's background,
// and a file dropped anywhere on the window. Adds nothing to the window's fixed layout.
class ProfileActions : public QObject
{
    Q_OBJECT
public:
    // What the actions need of the window.
    struct Window
    {
        QWidget *widget = nullptr;
        QWidget *background = nullptr; // the bare window face, for the context menu
        FieldAccess *fields = nullptr;
        std::function<void()> runRules;
        std::function<void(const QString &)> showStatus;
        // "Read Config" and "Write Config" become usable, as after "Load Default".
        std::function<void()> enableButtons;
    };

    // settingsPath: the program's settings file, where the last folder used is remembered.
    ProfileActions(const Window &window, const QString &settingsPath);

    QAction *openAction() const { return m_open; }
    QAction *saveAction() const { return m_save; }

    // Fills the fields from the file, or changes nothing and says why. True when it was taken.
    bool open(const QString &path);
    // Writes the fields to the file and says where. True when it was written.
    bool save(const QString &path);
    // The fields no longer hold the settings of the file opened last: a read or "Load Default"
    // has replaced them.
    void settingsReplaced();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseAndOpen();
    void chooseAndSave();
    QString startFolder() const;
    void rememberFolder(const QString &path);

    Window m_window;
    QString m_settingsPath;
    QAction *m_open;
    QAction *m_save;
    // The file the fields were filled from, while no read or "Load Default" has replaced them:
    // what it carries beyond the settings goes with them into a new file.
    Profile m_opened;
};
