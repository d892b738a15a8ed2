/*
 * Offers an update controller through the SoftwareUpdating interface. Questions, settings and
 * checks are passed straight on, so no copy of the controller's state can go stale here, and its
 * change signal becomes a call of one replaceable handler.
 */
#include "UpdateEngineBridge.h"

#include "ApplicationActivation.h"

UpdateEngineBridge::UserDriverDelegate::UserDriverDelegate(std::function<void()> activate)
    : m_activate(std::move(activate)) {}

void UpdateEngineBridge::UserDriverDelegate::willShowUpdate(bool handledByDriver,
                                                            bool userInitiated) {
    // An update that the user did not ask for never brings the application forward.
    if (handledByDriver && userInitiated && m_activate)
        m_activate();
}

std::function<void()> UpdateEngineBridge::activateApplicationDefault() {
    return [] { activateApplication(); };
}

// The factory receives a reference to the delegate, which must therefore be declared before the
// controller: members are initialised in order of declaration.
UpdateEngineBridge::UpdateEngineBridge(ControllerFactory makeController,
                                       std::function<void()> activate, QObject* parent)
    : QObject(parent)
    , m_userDriverDelegate(std::make_unique<UserDriverDelegate>(std::move(activate)))
    , m_controller(makeController(*m_userDriverDelegate)) {
    // The handler reads the state at delivery time; the connection ends with the bridge.
    m_canCheckObservation =
        connect(m_controller.get(), &UpdaterControlling::canCheckForUpdatesChanged, this, [this] {
            if (m_onCanCheckForUpdatesChange)
                m_onCanCheckForUpdatesChange(m_controller->canCheckForUpdates());
        });
}

UpdateEngineBridge::~UpdateEngineBridge() {
    // The members are destroyed before QObject drops its connections, so a signal sent by the
    // dying controller could otherwise still reach the handler.
    disconnect(m_canCheckObservation);
}

bool UpdateEngineBridge::canCheckForUpdates() const {
    return m_controller->canCheckForUpdates();
}

bool UpdateEngineBridge::automaticallyChecksForUpdates() const {
    return m_controller->automaticallyChecksForUpdates();
}

void UpdateEngineBridge::setAutomaticallyChecksForUpdates(bool enabled) {
    m_controller->setAutomaticallyChecksForUpdates(enabled);
}

const SoftwareUpdating::CanCheckHandler& UpdateEngineBridge::onCanCheckForUpdatesChange() const {
    return m_onCanCheckForUpdatesChange;
}

void UpdateEngineBridge::setOnCanCheckForUpdatesChange(CanCheckHandler handler) {
    // The new handler is not called with the current value; a caller that needs it asks
    // canCheckForUpdates().
    m_onCanCheckForUpdatesChange = std::move(handler);
}

void UpdateEngineBridge::checkForUpdates() {
    m_controller->checkForUpdates();
}
