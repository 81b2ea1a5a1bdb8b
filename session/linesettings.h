// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QList>
#include <QString>

class IniFile;

// The port and the line settings the read, the write and the exit keep, under [DURUzuv] of the
// settings file: par5 the port, par4 the baud rate, par1 the stop bits, par3 the parity, par2
// the data bits, par0 the flow control, InBuff and OutBuff the buffer sizes. START reads them
// back to open the port; the exit opens the port they name.
class LineSettings
{
public:
    // inMemoryOnly: the settings file is read but never written (the command line, which must
    // not change what the window remembers).
    LineSettings(QString settingsPath, bool inMemoryOnly);
    ~LineSettings();
    LineSettings(const LineSettings &) = delete;
    LineSettings &operator=(const LineSettings &) = delete;

    const QString &path() const { return m_path; }

    // The line settings a read stores, for the port given. False when the settings file would
    // not keep them (they are used all the same).
    bool store(const QString &portName);
    // A setting as stored: in memory where it is kept there, else from the file.
    QString setting(const QString &key) const;
    // The port stored last (par5).
    QString port() const { return setting(QStringLiteral("par5")); }

    QString ReadINI(const QString &section, const QString &keyName, const QString &fileName) const;
    bool WriteINI(const QString &section, const QString &keyName, const QString &newString,
                  const QString &fileName);
    bool WriteCommSet(const QString &portNo, const QString &baudRate, const QString &stopBits,
                      const QString &parity, const QString &dataBits, const QString &flowControl,
                      const QString &inBuff, const QString &outBuff);

private:
    QString m_path;
    std::unique_ptr<IniFile> m_file;
    bool m_inMemoryOnly;
    // The settings kept in memory: all of them when in memory only, else those the file would
    // not take.
    QList<std::pair<QString, QString>> m_memory;
};
