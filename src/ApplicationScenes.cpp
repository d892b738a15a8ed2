#include "ApplicationScenes.h"

#include "AppModel.h"
#include "SettingsWindow.h"
#include "WindowPresenter.h"

ApplicationScenes::ApplicationScenes(AppModel& model, KeyEventMonitoring& keyEvents)
    : m_model(model)
    , m_keyEvents(keyEvents) {}

ApplicationScenes::~ApplicationScenes() = default;

void ApplicationScenes::openSettings() {
    if (!m_settings)
        m_settings = std::make_unique<SettingsWindow>(m_model, m_keyEvents);
    m_settings->show();
    m_model.presentWindow(WindowID::settings);
}

void ApplicationScenes::openOnboarding() {
    m_model.presentWindow(WindowID::onboarding);
}
