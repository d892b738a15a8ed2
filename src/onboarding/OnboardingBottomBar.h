#pragma once

#include <QWidget>

#include <functional>

class OnboardingButton;
class OnboardingFlowModel;
class OnboardingPageIndicator;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

// Under every step but the welcome step: "Retour", the page indicator in the middle, and the
// primary button, whose title and state follow the assistant.
class OnboardingBottomBar final : public QWidget {
    Q_OBJECT

public:
    OnboardingBottomBar(OnboardingFlowModel& flow, std::function<bool()> reduceMotion,
                        QWidget* parent = nullptr);
    ~OnboardingBottomBar() override;

    // Fades in or out, at once when `animated` is false. `reduceMotion` keeps the page indicator
    // from animating.
    void setPresent(bool present, bool animated);
    bool isPresent() const { return m_present; }

    OnboardingButton& backButton() const { return *m_back; }
    OnboardingButton& primaryButton() const { return *m_primary; }
    OnboardingPageIndicator& indicator() const { return *m_indicator; }

    static constexpr int total = 4;

private:
    void follow();

    OnboardingFlowModel& m_flow;
    std::function<bool()> m_reduceMotion;
    OnboardingButton* m_back;
    OnboardingButton* m_primary;
    OnboardingPageIndicator* m_indicator;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation* m_fade;
    bool m_present = false;
};
