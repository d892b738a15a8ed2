/*
 * Both windows follow one path: build if absent, attach the stored tray actions, show, then ask
 * the model to present the window by its identifier. The assistant can open Settings through a
 * callback into this object. Actions may arrive before or after a window is built, because they
 * are kept here and applied at either moment.
 */
#include "ApplicationScenes.h"

#include "AppModel.h"
#include "OnboardingWindow.h"
#include "SettingsWindow.h"
#include "WindowPresenter.h"

#include <QWidget>

ApplicationScenes::ApplicationScenes(AppModel& model, KeyEventMonitoring& keyEvents,
                                     std::function<bool()> reduceMotion)
    : m_model(model)
    , m_keyEvents(keyEvents)
    , m_reduceMotion(std::move(reduceMotion)) {}

ApplicationScenes::~ApplicationScenes() = default;

void ApplicationScenes::setWindowActions(QList<QAction*> actions) {
    m_windowActions = std::move(actions);
    if (m_settings)
        carryWindowActions(*m_settings);
    if (m_onboarding)
        carryWindowActions(*m_onboarding);
}

void ApplicationScenes::carryWindowActions(QWidget& window) const {
    window.addActions(m_windowActions);
}

void ApplicationScenes::openSettings() {
    if (!m_settings) {
        m_settings = std::make_unique<SettingsWindow>(m_model, m_keyEvents);
        carryWindowActions(*m_settings);
    }
    m_settings->show();
    m_model.presentWindow(WindowID::settings);
}

void ApplicationScenes::openOnboarding() {
    if (!m_onboarding) {
        // The callback can capture this because this object owns the window that holds it.
        m_onboarding =
            std::make_unique<OnboardingWindow>(m_model, m_model.keyboardLayout(), m_keyEvents,
                                               m_reduceMotion, [this] { openSettings(); });
        carryWindowActions(*m_onboarding);
    }
    m_onboarding->show();
    m_model.presentWindow(WindowID::onboarding);
}

void ApplicationScenes::showAtLaunch() {
    if (m_model.needsOnboardingAtLaunch())
        openOnboarding();
}

void ApplicationScenes::reopen() {
    if (!isVernelWindowShown()) {
        m_model.handleReopen();
        return;
    }
    // With both windows visible, the assistant's request is made last. A window that was built and
    // then closed fails the visibility test and stays hidden.
    for (const QString& id : {WindowID::settings, WindowID::onboarding}) {
        if (const QWidget* window = findPresentableWindow(id); window && window->isVisible())
            m_model.presentWindow(id);
    }
}
