#include "SymbolImage.h"

#include <QFile>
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

QPixmap tinted(QSvgRenderer& renderer, int size, const QColor& color) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QIcon SymbolImage::icon(const QString& symbol, double variableValue, const QColor& color) {
    const QString path = resourcePath(symbol, variableValue);
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(tinted(renderer, size, color));
    return icon;
}
