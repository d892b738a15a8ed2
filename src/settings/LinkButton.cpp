/*
 * Draws a button's text in the palette's link colour and applies that colour again when the
 * palette changes.
 */
#include "LinkButton.h"

#include "PlainText.h"

#include <QEvent>

LinkButton::LinkButton(const QString& text, QWidget* parent)
    : QPushButton(PlainText::forButton(text), parent) {
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    applyStyle();
}

void LinkButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
}

void LinkButton::applyStyle() {
    const QColor link = palette().color(QPalette::Link);
    // setPalette() below causes another PaletteChange, which leads back here; finding the colour
    // already in place ends the loop.
    if (palette().color(QPalette::ButtonText) == link)
        return;
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::ButtonText, link);
    setPalette(linkPalette);
}
