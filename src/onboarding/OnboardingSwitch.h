#pragma once

#include <QCheckBox>

// An on/off switch: a capsule track with a round knob, the accent colour when on. It shows no
// text; its accessible name says what it switches, and screen readers read it as a check box.
class OnboardingSwitch final : public QCheckBox {
    Q_OBJECT

public:
    explicit OnboardingSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
};
