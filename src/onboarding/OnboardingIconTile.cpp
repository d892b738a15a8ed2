/*
 * Draws a rounded square with a white symbol centred in it. The side is scaled from its stored
 * base value whenever the size is asked for or the tile is painted. Changing the fill only needs a
 * repaint, as no measure depends on it.
 */
#include "OnboardingIconTile.h"

#include "OnboardingAccessibility.h"
#include "OnboardingStyle.h"
#include "OnboardingSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

OnboardingIconTile::OnboardingIconTile(const QString& symbol, qreal side, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_side(side) {
    OnboardingAccessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnboardingIconTile::setFill(const QColor& fill) {
    m_fill = fill;
    update();
}

QSize OnboardingIconTile::sizeHint() const {
    const int side = OnboardingStyle::scaled(m_side);
    return {side, side};
}

void OnboardingIconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Taken from the scaled side, not the widget's size, so a larger widget leaves the tile square
    // and centred.
    const qreal side = OnboardingStyle::scaled(m_side);
    QRectF tile(0, 0, side, side);
    tile.moveCenter(QRectF(rect()).center());
    // The corners stay in proportion at every text size.
    QPainterPath shape;
    shape.addRoundedRect(tile, side * 0.27, side * 0.27);
    painter.fillPath(shape, m_fill.isValid() ? m_fill : OnboardingStyle::tint(palette()));

    // The symbol's box follows the line height of the title2 font, independently of the tile's
    // side.
    const qreal glyph =
        QFontMetricsF(OnboardingStyle::font(OnboardingStyle::TextStyle::title2)).height();
    QRectF box(0, 0, glyph, glyph);
    box.moveCenter(tile.center());
    OnboardingSymbol::paint(painter, m_symbol, box, Qt::white);
}
