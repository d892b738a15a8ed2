#include "SymbolImage.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

QString resourcePath(const QString& symbol, double variableValue) {
    if (symbol == QLatin1String("ellipsis.bubble")) {
        const int lit = int(std::lround(std::clamp(variableValue, 0.0, 1.0) * 3));
        return QStringLiteral(":/icons/ellipsis.bubble-%1.svg").arg(lit);
    }
    return QStringLiteral(":/icons/%1.svg").arg(symbol);
}

QImage tinted(QSvgRenderer& renderer, int size, const QColor& color) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return image;
}

// The glyph over its own shape in `outline`, shifted by one pixel (two from 48 px up) in the
// eight directions: a thin contour that keeps the glyph legible on a panel of its own colour.
QPixmap outlined(QSvgRenderer& renderer, int size, const QColor& color, const QColor& outline) {
    const QImage glyph = tinted(renderer, size, color);
    if (outline.alpha() == 0)
        return QPixmap::fromImage(glyph);
    const QImage contour = tinted(renderer, size, outline);
    const int width = size >= 48 ? 2 : 1;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int dx = -width; dx <= width; dx += width) {
        for (int dy = -width; dy <= width; dy += width) {
            if (dx != 0 || dy != 0)
                painter.drawImage(dx, dy, contour);
        }
    }
    painter.drawImage(0, 0, glyph);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QIcon SymbolImage::icon(const QString& symbol, double variableValue, const QColor& color,
                        const QColor& outline) {
    // The tray redraws on every step of its animation: each picture is drawn once.
    static QHash<QString, QIcon> drawn;
    const QString path = resourcePath(symbol, variableValue);
    const QString key =
        path + u'|' + color.name(QColor::HexArgb) + u'|' + outline.name(QColor::HexArgb);
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(outlined(renderer, size, color, outline));
    drawn.insert(key, icon);
    return icon;
}
