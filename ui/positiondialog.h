// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "Set position…": the virtual GPS's position text built from decimal degrees (or "lat, lon" as a
// map gives it, pasted into either box; typed, it stays as typed), a symbol and an optional PHG. It
// starts from what the position box reads as, and offers OK only for a text that reads back.
class PositionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PositionDialog(const QString &current, QWidget *parent = nullptr);

    // The position text the values make; empty while they make none.
    QString text() const;

    QLineEdit *latitudeBox() const { return m_latitude; }
    QLineEdit *longitudeBox() const { return m_longitude; }
    QLineEdit *symbolBox() const { return m_symbol; }
    QLineEdit *phgBox() const { return m_phg; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void splitPastedPair(QLineEdit *box);
    void update();

    QLineEdit *m_latitude;
    QLineEdit *m_longitude;
    QLineEdit *m_symbol;
    QLineEdit *m_phg;
    QLabel *m_preview;
    QDialogButtonBox *m_buttons;
    QString m_text;
    // A key that types a character is being handled in one of the coordinate boxes.
    bool m_typing = false;
};
