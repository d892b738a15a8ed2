#include "OnboardingCard.h"

#include "OnboardingStyle.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

OnboardingCard::OnboardingCard(int padding, QWidget* content, QWidget* parent)
    : QWidget(parent) {
    // Side by side, cards share the row's height; in a column, each keeps the height it needs.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    layout->addWidget(content);
    layout->addStretch(1);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.06 * 255)));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
}

void OnboardingCard::setContentFillsHeight(bool fills) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setStretch(0, fills ? 1 : 0);
    column->setStretch(1, fills ? 0 : 1);
}

void OnboardingCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, OnboardingStyle::raisedBackground(palette()));
    // Drawn inside the border, so that the card's outer size is the shape's.
    QPainterPath border;
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                          cornerRadius - 0.5);
    painter.setPen(QPen(OnboardingStyle::separator(palette()), 1));
    painter.drawPath(border);
}
