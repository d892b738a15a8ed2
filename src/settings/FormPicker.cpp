#include "FormPicker.h"

#include <QWheelEvent>

FormPicker::FormPicker(QWidget* parent)
    : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(12);
}

void FormPicker::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Left to the scroll area around the form.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
