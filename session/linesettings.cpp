// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/linesettings.h"

#include "link/inifile.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"DURUzuv"_s;

} // namespace

LineSettings::LineSettings(QString settingsPath, bool inMemoryOnly)
    : m_path(std::move(settingsPath)), m_file(std::make_unique<IniFile>(m_path)),
      m_inMemoryOnly(inMemoryOnly)
{
}

LineSettings::~LineSettings() = default;

// The session's own file is parsed once and again only when it changed on disk; START alone
// reads it seven times.
QString LineSettings::ReadINI(const QString &section, const QString &keyName,
                              const QString &fileName) const
{
    if (fileName == m_path)
        return m_file->read(section, keyName);
    return IniFile(fileName).read(section, keyName);
}

bool LineSettings::WriteINI(const QString &section, const QString &keyName,
                            const QString &newString, const QString &fileName)
{
    if (fileName == m_path)
        return m_file->write(section, keyName, newString);
    return IniFile(fileName).write(section, keyName, newString);
}

bool LineSettings::WriteCommSet(const QString &portNo, const QString &baudRate,
                                const QString &stopBits, const QString &parity,
                                const QString &dataBits, const QString &flowControl,
                                const QString &inBuff, const QString &outBuff)
{
    const QList<std::pair<QString, QString>> values{
        {u"par5"_s, portNo},   {u"par4"_s, baudRate},   {u"par1"_s, stopBits},
        {u"par3"_s, parity},   {u"par2"_s, dataBits},   {u"par0"_s, flowControl},
        {u"InBuff"_s, inBuff}, {u"OutBuff"_s, outBuff},
    };
    if (m_inMemoryOnly) {
        m_memory = values;
        return true;
    }
    // Each stored value costs the file a write to the disk; a value it holds already (the write
    // after a read on the same port) is left as it is.
    bool saved = true;
    for (const auto &[key, value] : values) {
        if (ReadINI(Section, key, m_path) != value)
            saved = WriteINI(Section, key, value, m_path) && saved;
    }
    // START reads the line settings back; from a file that could not store them it would
    // otherwise take whichever port the file remembered.
    m_memory = saved ? QList<std::pair<QString, QString>>() : values;
    return saved;
}

bool LineSettings::store(const QString &portName)
{
    return WriteCommSet(portName, u"9600"_s, u"1"_s, u"n"_s, u"8"_s, u"0"_s, u"2048"_s, u"2048"_s);
}

QString LineSettings::setting(const QString &key) const
{
    for (const auto &[memoryKey, value] : m_memory) {
        if (memoryKey == key)
            return value;
    }
    return ReadINI(Section, key, m_path);
}
