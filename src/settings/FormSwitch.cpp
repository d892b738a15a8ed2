#include "FormSwitch.h"

FormSwitch::FormSwitch(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {
    // `clicked` misses the Toggle action of the accessibility bridge, which calls toggle().
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            emit flipped(on);
    });
}

void FormSwitch::showState(bool on) {
    m_showing = true;
    setChecked(on);
    m_showing = false;
}
