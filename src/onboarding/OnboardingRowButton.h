#pragma once

#include <QAbstractButton>

// A whole row that is one button: every point of it, blank areas included, takes clicks, and
// screen readers read it as one button under its accessible name, without its pieces.
class OnboardingRowButton final : public QAbstractButton {
    Q_OBJECT

public:
    // Takes `content`, which draws the row and never takes the mouse itself.
    OnboardingRowButton(QWidget* content, const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
