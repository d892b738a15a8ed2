/*
 * Lays out and paints a row of key caps whose sizes come from their labels. Measuring goes from
 * one cap to the whole row, and both the size hint and the cap rectangles build on that row.
 * Painting takes its rectangles from capRects, so what is drawn matches what callers are told.
 * Nothing is cached: a change of labels needs a new layout, a change of highlight only a repaint.
 */
#include "OnboardingKeycaps.h"

#include "OnboardingAccessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal spacing = 10;
constexpr qreal labelPadding = 18;
constexpr qreal minimumSide = 64;
constexpr qreal cornerRadius = 14;
// Room above and below the caps for their shadows (a sharp one 2 below, a soft one 4 below and 8
// wide); none at the sides, so that the first cap lines up with the text above it.
constexpr qreal topMargin = 4;
constexpr qreal bottomMargin = 12;

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A soft shadow: the shape spread out ring by ring, fainter towards the outside.
void paintSoftShadow(QPainter& painter, const QRectF& shape, qreal radius, qreal blur,
                     qreal opacity) {
    // A blur under 1 gives no rings, so the loop is skipped and the division by rings is never
    // reached.
    const int rings = int(blur);
    for (int ring = rings; ring >= 1; --ring) {
        // The rings overlap, so their opacities add up towards the shape. With a blur of 8, the
        // falloff runs from 1/9 at ring 8 to 8/9 at ring 1; at opacity 0.06, ring 1 alone has an
        // alpha of about 0.012 and all eight together about 0.038.
        const qreal falloff = 1.0 - qreal(ring) / (rings + 1);
        QColor color(0, 0, 0);
        color.setAlphaF(float(opacity * falloff * falloff * 2.0 / rings));
        painter.fillPath(roundedRect(shape.adjusted(-ring, -ring, ring, ring), radius + ring),
                         color);
    }
}

} // namespace

OnboardingKeycaps::OnboardingKeycaps(QStringList keys, OnboardingStyle::TextStyle style,
                                     bool highlighted, QWidget* parent)
    : QWidget(parent)
    , m_keys(std::move(keys))
    , m_style(style)
    , m_highlighted(highlighted) {
    OnboardingAccessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnboardingKeycaps::setKeys(const QStringList& keys) {
    if (keys == m_keys)
        return;
    m_keys = keys;
    updateGeometry();
    update();
}

void OnboardingKeycaps::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QFont OnboardingKeycaps::labelFont() const {
    return OnboardingStyle::font(m_style, QFont::Medium);
}

QSizeF OnboardingKeycaps::capSize(const QString& label) const {
    const QFontMetricsF metrics(labelFont());
    const qreal side = OnboardingStyle::scaled(minimumSide);
    // For a scaled side of 64, a label 20 wide needs 56 and keeps the square, while one 40.3 wide
    // gives 41 + 36 = 77. The padding is not scaled with the text.
    return {std::max(side, std::ceil(metrics.horizontalAdvance(label)) + 2 * labelPadding),
            std::max(side, std::ceil(metrics.height()))};
}

QSizeF OnboardingKeycaps::rowSize() const {
    qreal width = 0;
    qreal height = 0;
    for (const QString& key : m_keys) {
        const QSizeF cap = capSize(key);
        width += cap.width();
        height = std::max(height, cap.height());
    }
    // Gaps lie only between caps; without this test an empty list would get a width of -10.
    if (m_keys.size() > 1)
        width += spacing * qreal(m_keys.size() - 1);
    return {width, height};
}

QSize OnboardingKeycaps::sizeHint() const {
    const QSizeF row = rowSize();
    // Rounded up, so that a fractional row is not cut off at the edge.
    return {int(std::ceil(row.width())), int(std::ceil(row.height() + topMargin + bottomMargin))};
}

QList<QRectF> OnboardingKeycaps::capRects() const {
    const QSizeF row = rowSize();
    qreal x = (width() - row.width()) / 2;
    // The row is centred between the two margins, not in the full height. A row 64 high in a
    // widget 80 high starts at 4 and leaves 12 below.
    const qreal rowTop = topMargin + (height() - topMargin - bottomMargin - row.height()) / 2;
    QList<QRectF> rects;
    for (const QString& key : m_keys) {
        const QSizeF cap = capSize(key);
        // A cap lower than the row is centred in it vertically.
        rects << QRectF(QPointF(x, rowTop + (row.height() - cap.height()) / 2), cap);
        x += cap.width() + spacing;
    }
    return rects;
}

void OnboardingKeycaps::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    const QList<QRectF> rects = capRects();
    const QColor face = OnboardingStyle::raisedBackground(palette());
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF cap = rects.at(i);
        // Painted from back to front: soft shadow, sharp shadow, face, border, label. Moved down
        // by 4 and spread by 8, the soft shadow reaches 4 above and 12 below the cap, just what
        // the margins allow. Sideways it reaches 8, less than the spacing of 10, so it does not
        // darken the cap painted before.
        paintSoftShadow(painter, cap.translated(0, 4), cornerRadius, 8, 0.06);
        painter.fillPath(roundedRect(cap.translated(0, 2), cornerRadius), QColor(0, 0, 0, 31));
        painter.fillPath(roundedRect(cap, cornerRadius), face);
        // The border lies inside the cap, so that highlighting never changes its size.
        const qreal line = m_highlighted ? 2 : 1;
        const QColor border = m_highlighted ? OnboardingStyle::tint(palette())
                                            : OnboardingStyle::separator(palette());
        painter.setPen(QPen(border, line));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, hence the inset of half its width: 1 with radius 13 when
        // highlighted, 0.5 with radius 13.5 otherwise.
        painter.drawPath(roundedRect(cap.adjusted(line / 2, line / 2, -line / 2, -line / 2),
                                     cornerRadius - line / 2));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(cap, Qt::AlignCenter, m_keys.at(i));
    }
}
