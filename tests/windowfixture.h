// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the end-to-end tests of the real window add: the answer to a yes/no box and the controls
// found by their names.

#include "simfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

// Answers the next message box with the given button as soon as it shows (QMessageBox::Escape:
// the Escape key), and keeps what it asked.
class QuestionAnswerer
{
public:
    explicit QuestionAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++asked;
            text = box->text();
            title = box->windowTitle();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            if (m_answer == QMessageBox::Escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(m_answer)->click();
        });
        m_timer.start();
    }

    int asked = 0;
    QString text;
    QString title;
    bool noIsDefault = false;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

template <typename T = QWidget> T *child(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

inline void clickOn(const QWidget &window, const char *name)
{
    QTest::mouseClick(child<QAbstractButton>(window, name), Qt::LeftButton);
}

// The text a field's control shows, whatever its kind.
inline QString shown(const QWidget &window, const char *name)
{
    QWidget *control = child(window, name);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(control))
        return box->currentText();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return QString(button->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return {};
}
