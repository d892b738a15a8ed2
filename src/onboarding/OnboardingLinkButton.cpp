/*
 * Draws a push button as a bare line of link text. The accessible name keeps the text as given,
 * while the button's own text is the version passed through PlainText. Both measuring and painting
 * use the accessible name, so the two agree.
 */
#include "OnboardingLinkButton.h"

#include "PlainText.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Room for the focus ring, small enough that the text lines up with a label above it.
constexpr int horizontalMargin = 2;
constexpr int verticalMargin = 3;

} // namespace

OnboardingLinkButton::OnboardingLinkButton(const QString& text, OnboardingStyle::TextStyle style,
                                           QWidget* parent)
    : QPushButton(PlainText::forButton(text), parent) {
    setFont(OnboardingStyle::font(style));
    setFlat(true);
    // In a dialog, taking the focus then does not make the link the default button.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    // This is the text on screen too: a later setText alone would change neither the drawing nor
    // the size.
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OnboardingLinkButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(accessibleName()) + 2 * horizontalMargin,
            metrics.height() + 2 * verticalMargin};
}

void OnboardingLinkButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void OnboardingLinkButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void OnboardingLinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = OnboardingStyle::tint(palette());
    // Disabled comes first, so a disabled link never darkens.
    if (!isEnabled())
        colour.setAlphaF(0.5f);
    else if (isDown())
        colour = colour.darker(130);
    QFont face = font();
    // An underline leaves the text's width as it is, so hovering needs a repaint but no new
    // layout.
    face.setUnderline(m_hovered && isEnabled());
    painter.setFont(face);
    painter.setPen(colour);
    painter.drawText(rect().adjusted(horizontalMargin, 0, -horizontalMargin, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, accessibleName());
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(OnboardingStyle::tint(palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the pen's width, which keeps the whole ring inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}
