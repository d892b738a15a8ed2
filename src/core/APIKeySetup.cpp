/*
 * Takes a typed key through verification, storage and publication to the interface. verifyAndSave
 * asks the verifier about the key, writes it to the store once accepted, then updates the
 * properties; refresh and deleteKey bring the same properties in line with the store. Changes go
 * through the three private setters, which emit their signal on a real change. After the wait in
 * verifyAndSave, members may be touched only if the outcome is not empty.
 */
#include "APIKeySetup.h"

#include "DeepLClient.h"

APIKeySetup::APIKeySetup(APIKeyStore& store, APIKeyVerifying& verifier,
                         std::function<void()> onSave, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_verifier(verifier)
    , m_onSave(std::move(onSave)) {
    // Nothing can be connected yet, so signals from this first read reach no one; the getters
    // carry its result.
    refresh();
}

APIKeySetup::~APIKeySetup() {
    m_verification.cancel();
}

QString APIKeySetup::refusedKeyMessage() {
    return tr("DeepL refuse cette clé. Vérifiez qu'elle est complète, puis réessayez.");
}

void APIKeySetup::refresh() {
    const auto key = m_store.read();
    if (!key) {
        setHasStoredKey(false);
        setState(State::failed(key.error().description()));
        return;
    }
    setHasStoredKey(key->has_value());
}

QCoro::Task<bool> APIKeySetup::verifyAndSave(QString key) {
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty() || m_state.kind() == State::Kind::verifying)
        co_return false;
    setState(State::verifying());

    // A deletion or a failing read may have ended the state of a verification still waiting:
    // only the newest one may come back into this object, which may be gone by then.
    m_verification.cancel();
    // A cancelled source stays cancelled, so the new verification needs a fresh one.
    m_verification = CancellationSource();
    const auto outcome = co_await m_verifier.fetchUsage(trimmed, m_verification.token());
    // Cancelled by a newer verification or by the destructor: `this` may be gone.
    if (!outcome)
        co_return false;

    // Held back until the store has taken the key: a failing save must not be preceded by a saved
    // state.
    State accepted;
    if (outcome->hasValue()) {
        accepted = State::saved(outcome->value());
    } else if (outcome->error().kind() == TranslationError::Kind::quotaExceeded) {
        // An exhausted quota still proves that DeepL knows the key, so it goes on to be stored.
        accepted = State::savedQuotaExceeded();
    } else if (outcome->error().kind() == TranslationError::Kind::invalidAPIKey) {
        setState(State::failed(refusedKeyMessage()));
        co_return false;
    } else {
        setState(State::failed(outcome->error().description()));
        co_return false;
    }

    const auto saved = m_store.save(trimmed);
    if (!saved) {
        setState(State::failed(saved.error().description()));
        co_return false;
    }
    // Both flags change before the state, so a listener to stateChanged already reads the new
    // values.
    setHasStoredKey(true);
    setIsFreeKey(DeepLClient::isFreeTierKey(trimmed));
    setState(accepted);
    if (m_onSave)
        m_onSave();
    co_return true;
}

void APIKeySetup::deleteKey() {
    const auto removed = m_store.remove();
    if (!removed) {
        setState(State::failed(removed.error().description()));
        return;
    }
    setHasStoredKey(false);
    setState(State::idle());
}

void APIKeySetup::setState(const State& state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void APIKeySetup::setHasStoredKey(bool hasStoredKey) {
    if (m_hasStoredKey == hasStoredKey)
        return;
    m_hasStoredKey = hasStoredKey;
    emit hasStoredKeyChanged();
}

void APIKeySetup::setIsFreeKey(bool isFreeKey) {
    if (m_isFreeKey == isFreeKey)
        return;
    m_isFreeKey = isFreeKey;
    emit isFreeKeyChanged();
}
