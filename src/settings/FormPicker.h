#pragma once

#include <QComboBox>

// A pop-up picker of the Settings form. The form is taller than its window and scrolls with the
// mouse wheel: a wheel turned over the picker changes its choice only while the picker has the
// keyboard (the user is working with it); otherwise the wheel scrolls the form and the picker does
// not take the focus for it.
class FormPicker : public QComboBox {
    Q_OBJECT

public:
    explicit FormPicker(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
