#pragma once

#include "OnboardingStepContext.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class KeyEventMonitoring;
class KeyboardLayoutProviding;
class OnboardingBottomBar;
class OnboardingFlowModel;
class OnboardingStepStage;
class QPushButton;

// The first-run assistant's window, named "onboarding": one step at a time in a fixed 680 by 600
// window, over a background tinted with the accent colour at the top. Each time it is opened it
// starts as a newly built one would, with a new key workflow and new pages, at the step the
// current state calls for; a window the desktop maps again (after it was minimized) keeps its
// visit. Moving between steps slides the pages,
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

    // The navigation and key workflow of the current visit, or of the next one while closed.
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
    // What one visit works with: the navigation with its key workflow, what the pages are built
    // from, and the bar; those of the last visit go.
    void buildVisit();
    void showStep(bool animated);
    void placeBar();
    void focusDefaultControl(QWidget* page);
    QPushButton* defaultButton() const;

    AppModel& m_model;
    const KeyboardLayoutProviding& m_keyboardLayout;
    KeyEventMonitoring& m_keyEvents;
    std::function<bool()> m_reduceMotion;
    std::function<void()> m_openSettings;
    OnboardingStepStage* m_stage;
    OnboardingFlowModel* m_flow = nullptr;
    std::optional<OnboardingStepContext> m_context;
    OnboardingBottomBar* m_bar = nullptr;
    bool m_starting = false;
    // Closed: the next opening builds a new visit.
    bool m_visitEnded = false;
};
