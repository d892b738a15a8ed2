/*
 * Draws a row of dots and cross-fades the tint between two of them. A change of page records the
 * old and new dots, and the animation then drives one progress value from 0 to 1, repainting at
 * each change. Painting mixes the two colours by that progress, so at 1 only the current dot is
 * tinted. The accessible name is rebuilt with each change of page.
 */
#include "OnboardingPageIndicator.h"

#include "LocalizedFormat.h"
#include "OnboardingAccessibility.h"
#include "OnboardingStyle.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Mixes each channel in a straight line, alpha included: 0 gives `from` and 1 gives `to`.
QColor blend(const QColor& from, const QColor& to, qreal amount) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * amount));
}

} // namespace

// A total under 1 is raised to 1, so the row has at least one dot and its width stays positive.
OnboardingPageIndicator::OnboardingPageIndicator(int current, int total, qreal dotSize,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_current(current)
    , m_previous(current)
    , m_total(std::max(1, total))
    , m_dotSize(dotSize)
    , m_animation(new QVariantAnimation(this)) {
    OnboardingAccessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    updateAccessibleName();
}

OnboardingPageIndicator::~OnboardingPageIndicator() = default;

void OnboardingPageIndicator::setCurrent(int current, bool animated) {
    if (current == m_current)
        return;
    // Only one old dot is remembered: if a change comes during a fade, the dot that was still
    // fading out loses its tint at once.
    m_previous = m_current;
    m_current = current;
    // Stopped first because start() does nothing on a running animation. Progress 1 is the
    // finished state, which simply stays when no animation follows.
    m_animation->stop();
    m_progress = 1;
    if (animated)
        m_animation->start();
    updateAccessibleName();
    update();
}

void OnboardingPageIndicator::updateAccessibleName() {
    // The current page is filled in first and the total second, following the order of the
    // placeholders.
    setAccessibleName(LocalizedFormat::withInteger(
        LocalizedFormat::withInteger(tr("Étape %lld sur %lld"), m_current), m_total));
}

qreal OnboardingPageIndicator::dotSide() const {
    return std::max(1, OnboardingStyle::scaled(m_dotSize));
}

QSize OnboardingPageIndicator::sizeHint() const {
    const qreal side = dotSide();
    // Gaps are as wide as dots, so 4 dots and 3 gaps make 7 sides: 49 by 7 for a side of 7.
    return {int(std::ceil(side * (2 * m_total - 1))), int(std::ceil(side))};
}

void OnboardingPageIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal side = dotSide();
    const QColor on = OnboardingStyle::tint(palette());
    const QColor off = OnboardingStyle::quaternary(palette());
    const qreal left = (width() - side * (2 * m_total - 1)) / 2;
    const qreal top = (height() - side) / 2;
    for (int dot = 1; dot <= m_total; ++dot) {
        QColor color = off;
        // Tested before the previous dot, so that the current one keeps its tint when both are the
        // same, as at the start.
        if (dot == m_current)
            color = blend(off, on, m_progress);
        else if (dot == m_previous)
            color = blend(on, off, m_progress);
        painter.setBrush(color);
        // Each dot starts two sides after the one before: with a side of 7, dot 3 is 28 from the
        // left of the row.
        painter.drawEllipse(QRectF(left + (dot - 1) * 2 * side, top, side, side));
    }
}
