#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Our own symbol images (resources/icons), drawn in one colour like a template image: the tray
// tints them with the palette's text colour, so they read on light and dark panels alike.
namespace SymbolImage {

// The symbol at `variableValue` (for "ellipsis.bubble": 0, 1/3, 2/3, 1 light the dots one by one),
// in `color`. A null icon when no such symbol exists.
QIcon icon(const QString& symbol, double variableValue, const QColor& color);

} // namespace SymbolImage
