#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Our own symbol images (resources/icons), drawn in one colour like a template image, with an
// outline of another colour around the glyph so that it reads on any panel.
namespace SymbolImage {

// The symbol at `variableValue` (for "ellipsis.bubble": 0, 1/3, 2/3, 1 light the dots one by one),
// in `color`, outlined in `outline` (none when transparent). A null icon when no such symbol
// exists.
QIcon icon(const QString& symbol, double variableValue, const QColor& color,
           const QColor& outline = Qt::transparent);

} // namespace SymbolImage
