#pragma once

#include "AtspiTree.h"

#include <QStringList>

// What a screen reader reads, in its order: each element's name, "(image)" for an image that has
// none.
inline QStringList readNames(const AtspiTree& tree) {
    QStringList names;
    for (const AtspiElement& element : tree.readingOrder()) {
        const QString name = element.name();
        if (!name.isEmpty())
            names << name;
        else if (element.role() == QLatin1String("image"))
            names << QStringLiteral("(image)");
    }
    return names;
}

// Whether `part` comes in `whole` in this order, other names between.
inline bool comesInOrder(const QStringList& whole, const QStringList& part) {
    qsizetype next = 0;
    for (const QString& name : whole)
        if (next < part.size() && name == part.at(next))
            ++next;
    return next == part.size();
}
