/*
 * Translates the state of the key workflow into a status and lines of text for the page. Signals
 * from the workflow lead to updateStatus(), which rebuilds both and announces them only when they
 * differ. In the other direction, showing the page or activating the application asks the workflow
 * to read the stored key again.
 */
#include "OnboardingAPIKeyStepModel.h"

#include "APIKeySetup.h"
#include "UsageGauge.h"

#include <QLocale>

OnboardingAPIKeyStepModel::OnboardingAPIKeyStepModel(APIKeySetup& setup, QObject* parent)
    : QObject(parent)
    , m_setup(setup)
    , m_entry(setup) {
    connect(&setup, &APIKeySetup::hasStoredKeyChanged, this,
            &OnboardingAPIKeyStepModel::hasStoredKeyChanged);
    connect(&setup, &APIKeySetup::stateChanged, this, &OnboardingAPIKeyStepModel::updateStatus);
    // The tier is part of the verified text, so a change of tier alone must rebuild the lines.
    connect(&setup, &APIKeySetup::isFreeKeyChanged, this, &OnboardingAPIKeyStepModel::updateStatus);
    updateStatus();
}

bool OnboardingAPIKeyStepModel::hasStoredKey() const {
    return m_setup.hasStoredKey();
}

void OnboardingAPIKeyStepModel::setShown(bool shown) {
    // Repeated calls with the same value are dropped, so one appearance causes one reading.
    if (shown == m_isShown)
        return;
    m_isShown = shown;
    if (shown)
        m_setup.refresh();
}

void OnboardingAPIKeyStepModel::applicationBecameActive() {
    if (m_isShown)
        m_setup.refresh();
}

void OnboardingAPIKeyStepModel::updateStatus() {
    using Kind = APIKeySetup::State::Kind;
    const APIKeySetup::State state = m_setup.state();
    Status status = Status::none;
    QStringList lines;
    switch (state.kind()) {
    // Idle keeps the defaults: no status and no lines.
    case Kind::idle:
        break;
    case Kind::verifying:
        status = Status::verifying;
        lines << tr("Vérification auprès de DeepL…");
        break;
    case Kind::saved: {
        status = Status::verified;
        lines << (m_setup.isFreeKey() ? tr("Clé DeepL API Free vérifiée.")
                                      : tr("Clé DeepL API Pro vérifiée."));
        const UsageGauge usage(state.usage());
        // The usage line is added only for a key with a limit; otherwise the tier stands alone.
        if (!usage.isUnlimited())
            lines << usage.sentence(QLocale());
        break;
    }
    case Kind::savedQuotaExceeded:
        status = Status::quotaExceeded;
        lines << tr("Le quota de ce mois est épuisé : les traductions reprendront le mois "
                    "prochain.");
        break;
    case Kind::failed:
        status = Status::failed;
        lines << state.message();
        break;
    }
    // Both parts are compared because two failures share a status but may differ in message.
    if (status == m_status && lines == m_statusLines)
        return;
    // Stored before the signal, because the page reads the values back inside its slot.
    m_status = status;
    m_statusLines = lines;
    emit statusChanged();
}
