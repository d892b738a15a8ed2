/*
 * Adapts an update controller to the SoftwareUpdating interface: calls are forwarded to the
 * controller, and its can-check signal is turned into a call to one replaceable handler. The
 * controller comes from a factory, which is given the delegate that can activate the application
 * before an update is shown.
 */
#include "BrevantUpdater.h"

#include "ApplicationActivation.h"
#include "SystemClock.h"
#include "update/StandardUpdaterController.h"

#include <QDateTime>

BrevantUpdater::UserDriverDelegate::UserDriverDelegate(std::function<void()> activate)
    : m_activate(std::move(activate)) {}

void BrevantUpdater::UserDriverDelegate::willShowUpdate(bool handledByDriver, bool userInitiated) {
    // Activation needs both flags: an update the user did not ask for, or one the driver does not
    // handle, leaves the front window alone. An empty callback is allowed.
    if (handledByDriver && userInitiated && m_activate)
        m_activate();
}

std::function<void()> BrevantUpdater::activateApplicationDefault() {
    return [] { activateApplication(); };
}

BrevantUpdater::ControllerFactory
BrevantUpdater::standardControllerFactory(UserDefaults& defaults) {
    // `defaults` is captured by reference and must outlive the factory and the controllers it
    // makes.
    return [&defaults](StandardUserDriverDelegate& delegate) {
        return std::make_unique<StandardUpdaterController>(
            UpdateEngineOptions::fromBuild(), defaults, SystemClock::shared(),
            [] { return QDateTime::currentDateTimeUtc(); }, &delegate);
    };
}

// The delegate must be initialised before the controller, because the factory receives a reference
// to it.
BrevantUpdater::BrevantUpdater(ControllerFactory makeController, std::function<void()> activate,
                               QObject* parent)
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

BrevantUpdater::~BrevantUpdater() {
    // QObject's own destructor would disconnect only after this class's members are gone; doing it
    // here stops a late signal from reaching a handler already destroyed.
    disconnect(m_canCheckObservation);
}

bool BrevantUpdater::canCheckForUpdates() const {
    return m_controller->canCheckForUpdates();
}

bool BrevantUpdater::automaticallyChecksForUpdates() const {
    return m_controller->automaticallyChecksForUpdates();
}

void BrevantUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
    m_controller->setAutomaticallyChecksForUpdates(enabled);
}

const SoftwareUpdating::CanCheckHandler& BrevantUpdater::onCanCheckForUpdatesChange() const {
    return m_onCanCheckForUpdatesChange;
}

void BrevantUpdater::setOnCanCheckForUpdatesChange(CanCheckHandler handler) {
    // Replaces the previous handler without reconnecting; an empty one turns delivery off. The
    // current state is not sent on assignment.
    m_onCanCheckForUpdatesChange = std::move(handler);
}

void BrevantUpdater::checkForUpdates() {
    m_controller->checkForUpdates();
}
