/*
 * Renders an SVG icon from the resources into an off-screen image, recolours it there if asked,
 * and draws the result. The widget only works out a centred square and a colour, then hands both
 * to the static paint, which can also serve other painters. The colour is looked up at each paint,
 * so a changed palette shows at the next one.
 */
#include "OnboardingSymbol.h"

#include "OnboardingAccessibility.h"
#include "OnboardingStyle.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

OnboardingSymbol::OnboardingSymbol(const QString& name, int side, Tint tint, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_side(side)
    , m_tint(tint) {
    OnboardingAccessibility::install();
    // The hint is a lower bound: a layout may make the widget larger, and paintEvent then centres
    // the glyph.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

QSize OnboardingSymbol::sizeHint() const {
    return {m_side, m_side};
}

QColor OnboardingSymbol::color(Tint tint, const QPalette& palette) {
    switch (tint) {
    case Tint::accent:
        return OnboardingStyle::tint(palette);
    case Tint::secondary:
        return palette.color(QPalette::PlaceholderText);
    case Tint::white:
        return Qt::white;
    case Tint::original:
        break;
    }
    // The invalid colour is what tells paint to leave the image's own colours alone.
    return {};
}

void OnboardingSymbol::paint(QPainter& painter, const QString& name, const QRectF& box,
                             const QColor& color) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return;
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return;
    // A 20 by 10 drawing in a 40 by 40 box becomes 40 by 20, placed 10 below the top.
    QSizeF size = renderer.defaultSize();
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(size.width(), size.height()) / 2, size);
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The image is sized in device pixels to stay sharp on scaled screens, and rounded up: 15 at a
    // ratio of 1.5 gives 23.
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // This painter must end, at the close of the block, before the image is used as a source.
        QPainter imagePainter(&image);
        renderer.render(&imagePainter);
        if (color.isValid()) {
            // SourceIn keeps the alpha already drawn and replaces the colour, so the fill takes
            // the glyph's shape, soft edges included.
            imagePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            imagePainter.fillRect(image.rect(), color);
        }
    }
    image.setDevicePixelRatio(ratio);
    painter.drawImage(target, image);
}

void OnboardingSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(m_side, m_side));
    QRectF centred = box;
    centred.moveCenter(QRectF(rect()).center());
    paint(painter, m_name, centred, color(m_tint, palette()));
}
