#pragma once

#include "SelectionSource.h"

#include <QString>
#include <QtGlobal>

// What one read of the selection produces, handed back unchanged to the replacement.
struct Selection {
    // The selected text exactly as read, white space included; never empty.
    QString text;
    SelectionSource source;
    // The process in front when the read began; 0 when none was.
    qint32 processIdentifier = 0;
    // The window in front when the read began; 0 when none was. Another window in front at
    // replacement time counts as the target having changed.
    quint32 windowIdentifier = 0;

    friend bool operator==(const Selection&, const Selection&) = default;
};
