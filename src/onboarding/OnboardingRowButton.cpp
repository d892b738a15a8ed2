/*
 * Turns a ready-made row of widgets into a single button. The constructor keeps the mouse and the
 * keyboard focus away from the content, so that the button itself receives both; the size comes
 * from the content's layout, and painting adds just the pressed tint and the focus ring.
 */
#include "OnboardingRowButton.h"

#include "OnboardingAccessibility.h"
#include "OnboardingStyle.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

OnboardingRowButton::OnboardingRowButton(QWidget* content, const QString& accessibleName,
                                         QWidget* parent)
    : QAbstractButton(parent) {
    OnboardingAccessibility::install();
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The search goes through every level of descendants, so Tab stops once at the row and not at
    // a piece inside it.
    for (QWidget* piece : content->findChildren<QWidget*>())
        piece->setFocusPolicy(Qt::NoFocus);
}

// Asks the layout, as an abstract button doesn't work out a size from its children.
QSize OnboardingRowButton::sizeHint() const {
    return layout()->totalSizeHint();
}

QSize OnboardingRowButton::minimumSizeHint() const {
    return layout()->totalMinimumSize();
}

void OnboardingRowButton::paintEvent(QPaintEvent*) {
    // The window attribute is set when focus moves by keyboard, so a mouse click focuses the row
    // without drawing a ring.
    const bool focusShown = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (!isDown() && !focusShown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (isDown()) {
        QColor pressed = palette().color(QPalette::WindowText);
        pressed.setAlphaF(0.06f);
        painter.fillPath(
            [&] {
                QPainterPath path;
                path.addRoundedRect(area, 14, 14);
                return path;
            }(),
            pressed);
    }
    if (focusShown) {
        // The pen is 2 wide and centred on its path. Moving the path in by 1 and reducing the
        // radius from 14 to 13 makes the ring's outer edge follow the pressed shape.
        painter.setPen(QPen(OnboardingStyle::tint(palette()), 2));
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 13, 13);
    }
}
