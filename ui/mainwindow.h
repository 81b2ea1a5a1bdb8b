// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/sessionview.h"

#include <array>
#include <memory>
#include <QList>
#include <QWidget>

class History;
class QAction;
class QCloseEvent;
class QComboBox;
class ProfileActions;
class QRadioButton;
class Session;
class SerialTrace;
class SettingsFilePorts;
class StatusDisplay;
class WindowFields;

namespace Ui {
class MainWindow;
}

// Norvo CONFIG's one window: the form, the rules between its controls, and the link label. The
// tracker's settings live only in its controls, which the session reaches as fields; the session
// holds the conversation with the tracker and shows its progress through this window as its view.
class MainWindow : public QWidget, private SessionView
{
    Q_OBJECT
public:
    // settingsPath: the settings file; normally IniFile::locate("DURUzuv.ini").
    explicit MainWindow(const QString &settingsPath, QWidget *parent = nullptr);

    // Takes the keyboard to the status display.
    static constexpr QKeyCombination DisplayKey = Qt::ALT | Qt::Key_D;
    ~MainWindow() override;

    void FillFieldLists();
    void ScanPorts();
    void LoadDefaults();

    // The status display's text exactly as set, lines separated by CR LF.
    QString status() const;

    // Fills the fields from a settings file as "Load Default" does; false, with the reason in
    // the status display, when the file cannot be taken (the fields are then left as they were).
    bool openProfile(const QString &path);

    // Writes the serial trace of this run so far (its newest part, as much as it keeps) to the
    // file and says so in the status display; false, with the reason there, when it cannot.
    bool saveSerialTrace(const QString &path);

    // Where every read and write of the window is kept.
    const History &history() const { return *m_history; }

signals:
    // The user confirmed the exit and the tracker has been told; the program ends now.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Command0_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Check6_Change();
    void Combo3_Click();
    void Label20_Click();
    // "Set position…" of the position box's context menu.
    void setPosition();
    void chooseAndSaveTrace();
    // The display as it was, where something has changed it since.
    void restoreStatus(const QString &text);
    // "History…", and "Changes since the read…": what a write would change on the tracker
    // this run last read or wrote on the chosen port.
    void showHistory();
    void showChanges();
    // The position box's tooltip: its help and what its text reads as.
    void explainPosition();
    // Sizes the lists' faces to their items, or only those of lists that show a text.
    void fitLists(bool onlyShowingText);

    // The session's view, by the window's controls.
    void showStatus(const QString &text) override;
    void showProgress(const QString &status, int attempt, int tries) override;
    void setReadCaption(const QString &caption) override;
    void setReadEnabled(bool enabled) override;
    void setWriteEnabled(bool enabled) override;
    QString portText() const override;
    void setPortText(const QString &text) override;
    bool ask(const QString &question) override;

    std::unique_ptr<Ui::MainWindow> ui;
    std::array<QRadioButton *, 3> Option2{};
    std::unique_ptr<WindowFields> m_fields;
    // Every byte and event of the port in this run, for "Save serial trace…".
    std::unique_ptr<SerialTrace> m_trace;
    std::unique_ptr<SettingsFilePorts> m_ports;
    std::unique_ptr<Session> m_session;
    // Settings files: Ctrl+S, Ctrl+O, the background's context menu, dropped files.
    ProfileActions *m_profiles = nullptr;
    StatusDisplay *m_statusDisplay = nullptr; // Label19's, owned by it
    // Lists whose faces are still to be sized to their items.
    QList<QComboBox *> m_listsToFit;
    // The status display's text exactly as set; Label19 shows it with plain line feeds.
    QString m_statusText;
    // Where a click on the link label leads; a setting, so it is checked before it is opened.
    QString m_linkAddress;
    QAction *m_setPosition = nullptr;
    QAction *m_saveTrace = nullptr;
    std::unique_ptr<History> m_history;
};
