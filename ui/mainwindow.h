#pragma once

// Norvo CONFIG's one window.
//
// The tracker's settings live only in the window's controls (a Designer form, mainwindow.ui).
// The window composes two layers that know nothing of each other: config/ (what the settings
// mean, how the tracker reports them and how they are written) and link/ (the serial control,
// the settings file, line assembly and the timed wait). The member routines here are thin:
// they wire controls to those layers and run the command sequences.
//
// Everything runs on the window's thread. A read, a write or an exit runs inside its button's
// click handler and paces the tracker with WaitMs, which keeps handling events; the serial data
// event therefore arrives inside those waits, assembles the reply in LineBuffer, decodes the
// report and raises ConnectedFlag or AckFlag for the waiting sequence to see.

#include "link/serialcontrol.h"

#include <array>
#include <memory>
#include <QWidget>

class QCloseEvent;
class QRadioButton;
class WindowFields;

namespace Ui {
class MainWindow;
}

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // settingsPath: the settings file; normally IniFile::locate("DURUzuv.ini").
    explicit MainWindow(const QString &settingsPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    QString ReadINI(const QString &section, const QString &keyName, const QString &fileName) const;
    void WriteINI(const QString &section, const QString &keyName, const QString &newString,
                  const QString &fileName);
    void WriteCommSet(const QString &portNo, const QString &baudRate, const QString &stopBits,
                      const QString &parity, const QString &dataBits, const QString &flowControl,
                      const QString &inBuff, const QString &outBuff);
    // Configures MSComm1 from the settings file and opens the port. False, with the reason in
    // the status display, when the port cannot be opened.
    bool START();
    void WaitMs(int ms);
    void FillFieldLists();
    void ScanPorts();
    void LoadDefaults();
    void ReportDecoding(const QString &line);

    // The status display's text exactly as set, lines separated by CR LF.
    QString status() const;

    // Shared state of the command sequences and the receive path.
    SerialControl MSComm1;
    QByteArray ReceivedBytes;
    int ReceivedLast = -1;
    QString LineBuffer;
    quint8 ConnectedFlag = 0;
    quint8 AckFlag = 0;
    quint8 ConnectTry = 0;

signals:
    // The user confirmed the exit and the tracker has been told; the program ends now.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Transfer
    {
        None,
        Reading,
        Writing
    };

    void Command0_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Check6_Change();
    void Combo3_Click();
    void Label20_Click();
    void OnSerialEvent(int code);

    void virtualGpsRule();
    void transModeRule();
    void setStatus(const QString &text);
    // Wires MSComm1 to the port map of the settings file and to the receive path.
    void setUpSerialControl();

    std::unique_ptr<Ui::MainWindow> ui;
    std::array<QRadioButton *, 3> Option2{};
    std::unique_ptr<WindowFields> m_fields;
    QString m_settingsPath;
    Transfer m_transfer = Transfer::None;
    bool m_ending = false;
    // The status display's text exactly as set; Label19 shows it with plain line feeds.
    QString m_statusText;
    // Where a click on the link label leads; a setting, so it is checked before it is opened.
    QString m_linkAddress;

    // Steps shared by the read, the write and the two exit paths (transfers.cpp).
    void backToIdle();
    bool openChosenPortForWrite();
    bool confirmExit(const QString &question);
    void showPortProblem(const QString &portName, const QString &device, const QString &zhReason,
                         const QString &enReason);
    void showOpenFailure(const QString &portName);
    void onPortFailed();
    // Report lines (a field code, then LF) received so far: a read counts as successful only
    // when some arrived after "@DISP".
    int m_reportLines = 0;
    // Set when the port failed while a sequence held it; the sequence then stops quietly and the
    // failure message stays.
    bool m_portFailed = false;
};
