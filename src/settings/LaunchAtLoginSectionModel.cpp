/*
 * Reduces the login item's status and error to the values the section draws, and hands commands on
 * to LaunchAtLogin. A command changes no value here itself: the values move when LaunchAtLogin
 * signals a new status or error and update() runs.
 */
#include "LaunchAtLoginSectionModel.h"

#include "LaunchAtLogin.h"

LaunchAtLoginSectionModel::LaunchAtLoginSectionModel(LaunchAtLogin& launchAtLogin, QObject* parent)
    : QObject(parent)
    , m_launchAtLogin(launchAtLogin) {
    connect(&launchAtLogin, &LaunchAtLogin::statusChanged, this,
            &LaunchAtLoginSectionModel::update);
    connect(&launchAtLogin, &LaunchAtLogin::errorMessageChanged, this,
            &LaunchAtLoginSectionModel::update);
    update();
}

void LaunchAtLoginSectionModel::setEnabled(bool enabled) {
    m_launchAtLogin.setEnabled(enabled);
}

void LaunchAtLoginSectionModel::openSystemSettings() {
    m_launchAtLogin.openSystemSettings();
}

void LaunchAtLoginSectionModel::setShown(bool shown) {
    // Only a real change from hidden to shown reads the status; a repeated call does nothing.
    if (shown == m_isShown)
        return;
    m_isShown = shown;
    if (shown)
        m_launchAtLogin.refresh();
}

void LaunchAtLoginSectionModel::applicationBecameActive() {
    if (m_isShown)
        m_launchAtLogin.refresh();
}

void LaunchAtLoginSectionModel::update() {
    const LoginItemService::Status status = m_launchAtLogin.status();
    const bool isOn = status == LoginItemService::Status::enabled;
    const bool showsApproval = status == LoginItemService::Status::requiresApproval;
    const QString message = m_launchAtLogin.errorMessage();
    // An error takes the hint's place: waiting for approval with an error gives an empty footer,
    // yet the approval button stays.
    const QString footer = message.isEmpty() && showsApproval
                               ? tr("Vernel doit être autorisé dans les paramètres du système.")
                               : QString();
    if (isOn == m_isOn && showsApproval == m_showsApproval && footer == m_footer &&
        message == m_message)
        return;
    // All four values are stored before the signal, so a listener never reads a mix of old and
    // new.
    m_isOn = isOn;
    m_showsApproval = showsApproval;
    m_footer = footer;
    m_message = message;
    emit changed();
}
