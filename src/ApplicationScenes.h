#pragma once

#include <QList>

#include <functional>
#include <memory>

class AppModel;
class KeyEventMonitoring;
class OnboardingWindow;
class QAction;
class QWidget;
class SettingsWindow;

// Vernel's windows beside the tray: the Settings window and the first-run assistant, each built
// the first time it is asked for and kept (closing one hides it), then brought to the front. Main
// thread only.
class ApplicationScenes {
public:
    // All must outlive the scenes; `reduceMotion` tells whether the desktop asks for no animation.
    ApplicationScenes(AppModel& model, KeyEventMonitoring& keyEvents,
                      std::function<bool()> reduceMotion);
    ~ApplicationScenes();
    ApplicationScenes(const ApplicationScenes&) = delete;
    ApplicationScenes& operator=(const ApplicationScenes&) = delete;

    // Actions that each of the windows carries, those built already and those to come: the tray
    // menu's, whose keys then work while one of the windows is active.
    void setWindowActions(QList<QAction*> actions);

    void openSettings();
    void openOnboarding();
    // The assistant at launch, when the model says the user needs it.
    void showAtLaunch();
    // A second launch: with none of Vernel's windows shown, the model decides which one opens;
    // otherwise nothing opens, and the shown one comes to the front (it may lie behind another).
    void reopen();

private:
    void carryWindowActions(QWidget& window) const;

    AppModel& m_model;
    KeyEventMonitoring& m_keyEvents;
    std::function<bool()> m_reduceMotion;
    QList<QAction*> m_windowActions;
    std::unique_ptr<SettingsWindow> m_settings;
    std::unique_ptr<OnboardingWindow> m_onboarding;
};
