// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// The port chooser: a combo box that tells when its list is about to open, so that the list can
// show the ports that are there at that moment.
class PortChooser : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit aboutToShowPopup();
        QComboBox::showPopup();
    }

signals:
    void aboutToShowPopup();
};
