/*
 * Paints a push button entirely by hand: a capsule, an optional focus ring and the title. The
 * colour helpers read the palette, enabled, pressed and hover state afresh at each paint, so
 * nothing is cached that could go stale. Entering and leaving with the pointer flips the hover
 * flag and asks for a repaint. The size hint and the painting share one margin, which must stay
 * the same in both for the capsule to keep its computed size.
 */
#include "OnboardingButton.h"

#include "OnboardingStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int horizontalPadding = 20;
constexpr int capsuleHeight = 36;
// Room for the focus ring around the capsule.
constexpr int ringMargin = 3;

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

OnboardingButton::OnboardingButton(const QString& title, Kind kind, QWidget* parent)
    : QPushButton(title, parent)
    , m_kind(kind) {
    setFont(OnboardingStyle::font(OnboardingStyle::TextStyle::body,
                                  kind == Kind::prominent ? QFont::DemiBold : QFont::Normal));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnboardingButton::setMinimumCapsuleWidth(int width) {
    // No repaint is asked for here: the new minimum takes effect through the size hint, which the
    // layout reads again.
    m_minimumCapsuleWidth = width;
    updateGeometry();
}

QSize OnboardingButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The height also takes part in the width's maximum, so a short title never makes the shape
    // narrower than it is tall. With a height of 36 and a title 100 wide, the capsule is 140 by 36
    // and the hint 146 by 42.
    const int height = std::max(OnboardingStyle::scaled(capsuleHeight), metrics.height() + 16);
    const int width = std::max(
        {m_minimumCapsuleWidth, height, metrics.horizontalAdvance(text()) + 2 * horizontalPadding});
    return {width + 2 * ringMargin, height + 2 * ringMargin};
}

void OnboardingButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void OnboardingButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

QColor OnboardingButton::fill() const {
    const QPalette& colors = palette();
    if (m_kind == Kind::prominent) {
        const QColor tint = OnboardingStyle::tint(colors);
        // Disabled is tested before pressed and hovered, so a disabled button does not react to
        // the pointer.
        if (!isEnabled())
            return withAlpha(tint, 0.35);
        if (isDown())
            return tint.darker(118);
        return m_hovered ? tint.lighter(108) : tint;
    }
    const bool dark = OnboardingStyle::isDark(colors);
    qreal alpha = dark ? 0.14 : 0.07;
    // Pressed wins over hovered. In a light theme 0.07 becomes 0.154 when pressed and 0.105 when
    // hovered.
    if (isEnabled() && isDown())
        alpha *= 2.2;
    else if (isEnabled() && m_hovered)
        alpha *= 1.5;
    return withAlpha(colors.color(QPalette::WindowText), alpha);
}

QColor OnboardingButton::textColor() const {
    const QColor text =
        m_kind == Kind::prominent ? QColor(Qt::white) : palette().color(QPalette::WindowText);
    return isEnabled() ? text : withAlpha(text, 0.5);
}

void OnboardingButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule =
        QRectF(rect()).adjusted(ringMargin, ringMargin, -ringMargin, -ringMargin);
    const qreal radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, fill());
    if (m_kind == Kind::standard) {
        painter.setPen(QPen(OnboardingStyle::separator(palette()), 1));
        painter.drawPath(shape);
    }
    // Qt sets this window attribute when the focus moved by keyboard, so a click alone brings no
    // ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(OnboardingStyle::tint(palette()), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide on an outline 2 outside the capsule covers 1 to 3 outside it, which uses up
        // ringMargin exactly.
        const QRectF ring = capsule.adjusted(-2, -2, 2, 2);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(capsule, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
