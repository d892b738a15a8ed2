#pragma once

#include "OnboardingStepContext.h"

#include <QWidget>

#include <functional>
#include <memory>

class AppModel;
class KeyEventMonitoring;
class KeyboardLayoutProviding;
class OnboardingBottomBar;
class OnboardingFlowModel;
class OnboardingStepStage;
class QPushButton;

// The first-run assistant's window, named "onboarding": one step at a time in a fixed 680 by 600
// window, over a background tinted with the accent colour at the top. Each time it is shown it
// starts again at the step the current state calls for; moving between steps slides the pages,
// unless the desktop asks for reduced motion. Return presses the step's default button, else the
// primary button when it is enabled, unless a text field has the focus. Passing the last step
// closes it. Main thread only.
class OnboardingWindow final : public QWidget {
    Q_OBJECT

public:
    // `reduceMotion` is asked at every move: the desktop's animation setting. `openSettings` opens
    // the Settings window (or keeps the one already open). All must outlive the window.
    OnboardingWindow(AppModel& model, const KeyboardLayoutProviding& keyboardLayout,
                     KeyEventMonitoring& keyEvents, std::function<bool()> reduceMotion,
                     std::function<void()> openSettings, QWidget* parent = nullptr);
    ~OnboardingWindow() override;

    OnboardingFlowModel& flow() const { return *m_flow; }
    // The current step's page; none while the window is hidden.
    QWidget* page() const;
    OnboardingBottomBar& bottomBar() const { return *m_bar; }
    bool isSliding() const;

    static constexpr int fixedWidth = 680;
    static constexpr int fixedHeight = 600;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStep(bool animated);
    void placeBar();
    void focusDefaultControl(QWidget* page);
    QPushButton* defaultButton() const;

    std::unique_ptr<OnboardingFlowModel> m_flow;
    OnboardingStepContext m_context;
    std::function<bool()> m_reduceMotion;
    OnboardingStepStage* m_stage;
    OnboardingBottomBar* m_bar;
    bool m_starting = false;
};
