/*
 * Puts a check mark beside a plain-text title and redraws the mark when the palette or the font
 * changes.
 */
#include "GrantedLabel.h"

#include "SymbolImage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Lightness runs from 0 to 255: a window colour below 128 counts as dark and gets the brighter
// green, a white one (255) the deeper green, so that the mark stands out on both.
QColor grantedGreen(const QPalette& palette) {
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    return dark ? QColor(0x57, 0xe3, 0x89) : QColor(0x1c, 0x8a, 0x4b);
}

} // namespace

GrantedLabel::GrantedLabel(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    m_title->setTextFormat(Qt::PlainText);
    applyStyle();
}

QString GrantedLabel::title() const {
    return m_title->text();
}

void GrantedLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        applyStyle();
}

void GrantedLabel::applyStyle() {
    // The mark is as high as a line of text, which is why a font change redraws it as well as a
    // palette change.
    const int size = fontMetrics().height();
    const QIcon icon =
        SymbolImage::icon(QStringLiteral("checkmark.circle.fill"), 0, grantedGreen(palette()));
    m_icon->setPixmap(icon.pixmap(size, size));
}
