#pragma once

#include <QCheckBox>

// A switch of the Settings form. `flipped` says that the user turned it, whichever way they did:
// a click, the keyboard, or an assistive technology's Toggle action. What the program shows
// through showState() is no flip.
class FormSwitch final : public QCheckBox {
    Q_OBJECT

public:
    explicit FormSwitch(const QString& text, QWidget* parent = nullptr);

    // Shows the state a service reports.
    void showState(bool on);

signals:
    void flipped(bool on);

private:
    bool m_showing = false;
};
