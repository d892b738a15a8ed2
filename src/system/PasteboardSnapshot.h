#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The contents of a clipboard at one moment: every format it offered, with its bytes.
struct PasteboardSnapshot {
    struct Entry {
        QString type;
        QByteArray data;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // One inner list per item, in the clipboard's order (an X11 selection holds one item).
    QList<QList<Entry>> items;

    friend bool operator==(const PasteboardSnapshot&, const PasteboardSnapshot&) = default;
};
