// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/fieldaccess.h"

#include <QByteArray>
#include <QString>

// What the tracker sends, turned into what the conversation needs: LineBuffer assembles its
// lines, a line beginning "SE" raises ConnectedFlag, one beginning "OK" raises AckFlag, and
// every report line is decoded into the fields as it grows, so fields fill as bytes arrive.
class ReceivePath
{
public:
    // One data event's bytes, in order.
    void OnSerialEvent(const QByteArray &bytes, FieldAccess &fields);

    const QString &lineBuffer() const { return LineBuffer; }
    void clearLine() { LineBuffer.clear(); }

    bool connected() const { return ConnectedFlag == 1; }
    bool acknowledged() const { return AckFlag == 1; }
    void clearConnected() { ConnectedFlag = 0; }
    void clearAck() { AckFlag = 0; }

    // Report lines (a field code, ended by LF) received so far; a read is successful only when
    // some came after "@DISP".
    int reportLines() const { return m_reportLines; }

private:
    QString LineBuffer;
    quint8 ConnectedFlag = 0;
    quint8 AckFlag = 0;
    int m_reportLines = 0;
};
