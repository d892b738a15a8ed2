#pragma once

#include <QWidget>

class QVariantAnimation;

// A row of dots, the current one in the accent colour; read as "Étape 2 sur 4".
class OnboardingPageIndicator final : public QWidget {
    Q_OBJECT

public:
    // `current` counts from 1; no dot is tinted outside 1 to `total`. `dotSize` at the default
    // text size.
    OnboardingPageIndicator(int current, int total, qreal dotSize = 7, QWidget* parent = nullptr);
    ~OnboardingPageIndicator() override;

    int current() const { return m_current; }
    int total() const { return m_total; }
    // The tint moves from the old dot to the new one, at once when `animated` is false.
    void setCurrent(int current, bool animated);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibleName();
    qreal dotSide() const;

    int m_current;
    int m_previous;
    int m_total;
    qreal m_dotSize;
    qreal m_progress = 1;
    QVariantAnimation* m_animation;
};
