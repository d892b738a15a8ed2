/*
 * Keeps a cached copy of the login item's status and the last error message, and signals when
 * either really changes. Changes go to the service first, and the status is then read back from it
 * rather than assumed from the request. Failures become translated messages, except where the
 * wanted state already holds.
 */
#include "LaunchAtLogin.h"

#include "LocalizedFormat.h"
#include "Logging.h"

namespace {

constexpr qint64 invalidSignatureCode = 3;
constexpr qint64 launchDeniedCode = 11;

} // namespace

LaunchAtLogin::LaunchAtLogin(LoginItemService& service, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_status(service.status()) {}

void LaunchAtLogin::refresh() {
    setStatus(m_service.status());
}

void LaunchAtLogin::setEnabled(bool enabled) {
    // Clearing first means that the same failure twice in a row still emits errorMessageChanged,
    // as the text goes through empty in between.
    setErrorMessage({});
    const Result<void, LoginItemService::Error> result =
        enabled ? m_service.registerItem() : m_service.unregisterItem();
    if (!result) {
        const LoginItemService::Error& error = result.error();
        // Switching off an item that was never registered already has the wanted result, so code 6
        // is neither logged nor shown.
        const bool wasNeverRegistered =
            !enabled && error.code == LoginItemService::notRegisteredCode;
        if (!wasNeverRegistered) {
            qCCritical(lcLaunchAtLogin).noquote()
                << QStringLiteral("Ouverture de session : %1").arg(error.description);
            setErrorMessage(message(error));
        }
    }
    // Read after failures too, so that the status shown is the service's own.
    setStatus(m_service.status());
    // A registration can succeed and still leave the item notFound; the empty-message test keeps
    // this text from replacing a more precise error.
    if (enabled && m_errorMessage.isEmpty() && m_status == LoginItemService::Status::notFound)
        setErrorMessage(
            tr("L'ouverture automatique n'est pas disponible pour cette copie de Vernel."));
}

void LaunchAtLogin::openSystemSettings() {
    m_service.openSystemSettings();
}

QString LaunchAtLogin::message(const LoginItemService::Error& error) {
    // Errno values share numbers with the codes below, so they are moved to -1: an errno of 11
    // reaches the default text, which still shows 11, instead of the launch-denied one.
    const qint64 code = error.domain == LoginItemService::errnoDomain ? -1 : error.code;
    switch (code) {
    case invalidSignatureCode:
        return tr("La signature de cette copie de Vernel n'est pas valide.");
    case launchDeniedCode:
        return tr("Vernel n'est pas autorisé à s'ouvrir automatiquement. Autorisez-le dans "
                  "les paramètres du système.");
    default:
        return LocalizedFormat::withInteger(
            tr("L'ouverture automatique n'a pas pu être modifiée (code %lld)."), error.code);
    }
}

void LaunchAtLogin::setStatus(LoginItemService::Status status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void LaunchAtLogin::setErrorMessage(const QString& message) {
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}
