#include "link/inifile.h"

IniFile::IniFile(QString path) : m_path(std::move(path)) {}
QString IniFile::read(const QString &, const QString &) const { return {}; }
bool IniFile::write(const QString &, const QString &, const QString &) { return false; }
QString IniFile::locate(const QString &fileName) { return fileName; }
