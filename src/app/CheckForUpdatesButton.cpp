/*
 * Keeps a menu action in step with the updater, whose signal enables or greys it, and on a trigger
 * brings the application forward before starting the check.
 */
#include "CheckForUpdatesButton.h"

#include "ApplicationActivation.h"

CheckForUpdatesButton::CheckForUpdatesButton(AppUpdater& updater, std::function<void()> activate,
                                             QObject* parent)
    : QAction(tr("Rechercher les mises à jour…"), parent)
    , m_updater(updater)
    , m_activate(std::move(activate)) {
    setEnabled(updater.canCheckForUpdates());
    connect(&updater, &AppUpdater::canCheckForUpdatesChanged, this, &QAction::setEnabled);
    connect(this, &QAction::triggered, this, &CheckForUpdatesButton::checkForUpdates);
}

CheckForUpdatesButton::CheckForUpdatesButton(AppUpdater& updater, QObject* parent)
    : CheckForUpdatesButton(
          updater, [] { activateApplication(); }, parent) {}

void CheckForUpdatesButton::checkForUpdates() {
    // Tested again because this public slot can be called directly, past the action's enabled
    // state.
    if (!m_updater.canCheckForUpdates())
        return;
    // An empty function skips the activation; calling it would throw.
    if (m_activate)
        m_activate();
    m_updater.engine().checkForUpdates();
}
