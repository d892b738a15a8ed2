#pragma once

#include <memory>

class AppModel;
class KeyEventMonitoring;
class SettingsWindow;

// Vernel's windows beside the tray: the Settings window, built the first time it is asked for and
// kept (closing it hides it), then brought to the front. Main thread only.
class ApplicationScenes {
public:
    // Both must outlive the scenes.
    ApplicationScenes(AppModel& model, KeyEventMonitoring& keyEvents);
    ~ApplicationScenes();
    ApplicationScenes(const ApplicationScenes&) = delete;
    ApplicationScenes& operator=(const ApplicationScenes&) = delete;

    void openSettings();
    void openOnboarding();

private:
    AppModel& m_model;
    KeyEventMonitoring& m_keyEvents;
    std::unique_ptr<SettingsWindow> m_settings;
};
