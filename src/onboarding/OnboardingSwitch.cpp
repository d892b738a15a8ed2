/*
 * Changes how a QCheckBox looks and where it can be clicked, and leaves its state, toggling and
 * keyboard handling to the base class. The size hint and the painting start from the same scaled
 * track measures, so the margin reserved around the track is where the focus ring is drawn.
 */
#include "OnboardingSwitch.h"

#include "OnboardingStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal trackWidth = 38;
constexpr qreal trackHeight = 22;
constexpr qreal knobInset = 2;
// Room for the focus ring around the track.
constexpr int ringMargin = 3;

} // namespace

OnboardingSwitch::OnboardingSwitch(const QString& accessibleName, QWidget* parent)
    : QCheckBox(parent) {
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OnboardingSwitch::sizeHint() const {
    return {OnboardingStyle::scaled(trackWidth) + 2 * ringMargin,
            OnboardingStyle::scaled(trackHeight) + 2 * ringMargin};
}

// A plain QCheckBox takes clicks on its indicator and label; with no label here, the whole widget
// has to count.
bool OnboardingSwitch::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void OnboardingSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    QRectF track(0, 0, OnboardingStyle::scaled(trackWidth), OnboardingStyle::scaled(trackHeight));
    track.moveCenter(QRectF(rect()).center());
    const qreal radius = track.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);

    QColor fill =
        isChecked() ? OnboardingStyle::tint(colours) : OnboardingStyle::quaternary(colours);
    // The alpha is multiplied, not set, so a fill that is already translucent is dimmed in
    // proportion.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    painter.fillPath(shape, fill);

    // With unscaled measures, a 44 by 28 widget has its track from x = 3 to 41 and a knob 18 wide,
    // whose left edge is at 5 when off and 21 when on.
    const qreal knobSide = track.height() - 2 * knobInset;
    const qreal knobX =
        isChecked() ? track.right() - knobInset - knobSide : track.left() + knobInset;
    const QRectF knob(knobX, track.top() + knobInset, knobSide, knobSide);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);

    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(OnboardingStyle::tint(colours), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 pixel pen reaches 1 pixel past this outline, which adds up to ringMargin; a wider
        // ring would be clipped.
        const QRectF ring = track.adjusted(-2, -2, 2, 2);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}
