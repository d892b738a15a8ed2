#pragma once

#include <QPushButton>

// The assistant's large capsule button: prominent (filled with the accent colour) for the way
// forward, standard (a soft neutral fill) for the others. Its name for screen readers is its
// title.
class OnboardingButton final : public QPushButton {
    Q_OBJECT

public:
    enum class Kind { prominent, standard };

    OnboardingButton(const QString& title, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    // The capsule is at least this wide (the title's width decides above it).
    void setMinimumCapsuleWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor fill() const;
    QColor textColor() const;

    Kind m_kind;
    int m_minimumCapsuleWidth = 0;
    bool m_hovered = false;
};
