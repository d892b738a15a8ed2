#pragma once

#include <QWidget>

// A raised rounded panel that fills the space it is offered, its content at the top left.
class OnboardingCard final : public QWidget {
    Q_OBJECT

public:
    // Takes `content`, inset by `padding` on every edge.
    OnboardingCard(int padding, QWidget* content, QWidget* parent = nullptr);

    // The content takes the card's whole height, so that what it keeps at its bottom (a link)
    // lines up across cards side by side; by default it keeps its own height at the top.
    void setContentFillsHeight(bool fills);

    static constexpr qreal cornerRadius = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
};
