#include "ui/windowfields.h"

#include "ui_mainwindow.h"

WindowFields::WindowFields(Ui::MainWindow &ui) : m_ui(ui) {}
QString WindowFields::text(Field) const { return {}; }
void WindowFields::setText(Field, const QString &) {}
int WindowFields::checkState(Field) const { return 0; }
void WindowFields::setCheckState(Field, int) {}
bool WindowFields::isOptionSelected(int) const { return false; }
void WindowFields::setOptionSelected(int, bool) {}
bool WindowFields::isEnabled(Field) const { return true; }
void WindowFields::setEnabled(Field, bool) {}
