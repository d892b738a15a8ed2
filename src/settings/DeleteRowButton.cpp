/*
 * Draws the button's symbol in the palette's colours and rebuilds it when the palette changes,
 * keeping the normal and the disabled look in one icon.
 */
#include "DeleteRowButton.h"

#include "SymbolImage.h"

#include <QEvent>

namespace {

const QString symbol = QStringLiteral("minus.circle");

} // namespace

DeleteRowButton::DeleteRowButton(const QString& toolTip, const QString& accessibleName,
                                 QWidget* parent)
    : QToolButton(parent) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(18, 18));
    setToolTip(toolTip);
    setAccessibleName(accessibleName);
    updateIcon();
}

void DeleteRowButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
}

void DeleteRowButton::updateIcon() {
    const QPalette& colors = palette();
    // The colour is drawn into the icon, which therefore cannot follow a new palette by itself.
    QIcon icon = SymbolImage::icon(symbol, 1, colors.color(QPalette::Active, QPalette::ButtonText));
    const QIcon dimmed =
        SymbolImage::icon(symbol, 1, colors.color(QPalette::Disabled, QPalette::ButtonText));
    // Without pixmaps of its own for the disabled mode, QIcon would let the style grey the normal
    // ones. Copying each size of the dimmed icon makes the palette's disabled text colour count
    // instead.
    for (const QSize& size : dimmed.availableSizes())
        icon.addPixmap(dimmed.pixmap(size), QIcon::Disabled);
    setIcon(icon);
}
