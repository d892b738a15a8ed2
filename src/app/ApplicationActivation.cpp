/*
 * Raises and activates Qt's active window or, failing that, the first suitable top-level one.
 */
#include "ApplicationActivation.h"

#include <QApplication>
#include <QWidget>

void activateApplication() {
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            // Tool windows, tooltips and splash screens are passed over too, as their Qt types
            // include the Popup bits.
            if (candidate->isVisible() && candidate->isWindow() &&
                !candidate->windowFlags().testFlag(Qt::Popup)) {
                window = candidate;
                break;
            }
        }
    }
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}
