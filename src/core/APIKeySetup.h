#pragma once

#include "APIKeyStore.h"
#include "APIKeyVerifying.h"
#include "CancellationToken.h"
#include "DeepLUsage.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

// The key-entry workflow of the Settings section and the assistant's key step: a key is stored
// only once DeepL has accepted it. Main thread only; each interface makes its own instance.
class APIKeySetup : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool hasStoredKey READ hasStoredKey NOTIFY hasStoredKeyChanged)
    Q_PROPERTY(bool isFreeKey READ isFreeKey NOTIFY isFreeKeyChanged)

public:
    // Progress and outcome of the last verification, save or deletion, or of a failed read.
    class State {
    public:
        enum class Kind { idle, verifying, saved, savedQuotaExceeded, failed };

        State() = default;
        static State idle() { return {}; }
        static State verifying() { return State(Kind::verifying); }
        static State saved(DeepLUsage usage) { return State(Kind::saved, usage); }
        static State savedQuotaExceeded() { return State(Kind::savedQuotaExceeded); }
        static State failed(QString message) { return State(Kind::failed, {}, std::move(message)); }

        Kind kind() const { return m_kind; }
        // The usage of the current period, for saved.
        DeepLUsage usage() const { return m_usage; }
        // The message to show, for failed.
        QString message() const { return m_message; }

        friend bool operator==(const State&, const State&) = default;

    private:
        explicit State(Kind kind, DeepLUsage usage = {}, QString message = {})
            : m_kind(kind)
            , m_usage(usage)
            , m_message(std::move(message)) {}

        Kind m_kind = Kind::idle;
        DeepLUsage m_usage;
        QString m_message;
    };

    // Reads the store once (refresh) before returning. `onSave` runs on the main thread after
    // every successful save, before verifyAndSave returns.
    APIKeySetup(APIKeyStore& store, APIKeyVerifying& verifier, std::function<void()> onSave = {},
                QObject* parent = nullptr);
    // A verification still waiting for DeepL is cancelled and ends without touching the object,
    // as is one that a newer verification supersedes.
    ~APIKeySetup() override;

    State state() const { return m_state; }
    // The last read, save or deletion found, stored or left a key; false until the first read.
    bool hasStoredKey() const { return m_hasStoredKey; }
    // The last key saved through this instance is a free-tier key; never derived from a key
    // stored earlier.
    bool isFreeKey() const { return m_isFreeKey; }

    // Re-reads whether a key is stored; a failing read is published as failed.
    void refresh();
    // Verifies the trimmed key with DeepL and stores it when accepted (an exhausted quota
    // included). False, with nothing changed, for a blank key or while a verification runs;
    // false after publishing failed for every failure.
    QCoro::Task<bool> verifyAndSave(QString key);
    void deleteKey();

    // The message of a key that DeepL refuses.
    static QString refusedKeyMessage();

signals:
    void stateChanged();
    void hasStoredKeyChanged();
    void isFreeKeyChanged();

private:
    void setState(const State& state);
    void setHasStoredKey(bool hasStoredKey);
    void setIsFreeKey(bool isFreeKey);

    APIKeyStore& m_store;
    APIKeyVerifying& m_verifier;
    std::function<void()> m_onSave;
    State m_state;
    bool m_hasStoredKey = false;
    bool m_isFreeKey = false;
    CancellationSource m_verification;
};
