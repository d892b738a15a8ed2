#pragma once

#include "APIKeyStore.h"

#include <QString>

#include <chrono>
#include <memory>

// The API key as one item of the Secret Service, through libsecret's synchronous calls: schema
// "org.freedesktop.Secret.Generic", attributes "service" and "account", in the default collection.
// It never asks to unlock anything and never falls back to a file. Every call, however many round
// trips it takes, gives up once `timeout` has passed since it began. Failures are
// KeychainError::unexpectedStatus with one of the statuses below (the Security framework's codes
// for the same situations, so that the message's code means one thing).
class SecretServiceKeyStore final : public APIKeyStore {
public:
    // No Secret Service answers: no session bus, no service on it, or no answer in time.
    static constexpr qint32 statusNotAvailable = -25291;
    // The service refused the operation (access denied, prompt dismissed).
    static constexpr qint32 statusRefused = -25293;
    // The service has no default collection to hold a new item.
    static constexpr qint32 statusNoDefaultCollection = -25294;
    // The item or the default collection is locked.
    static constexpr qint32 statusLocked = -25308;
    // Any other failure of the service.
    static constexpr qint32 statusOther = -2070;

    explicit SecretServiceKeyStore(QString service = defaultService(),
                                   QString account = QStringLiteral("api-key"),
                                   std::chrono::milliseconds timeout = std::chrono::seconds(3));

    Result<std::optional<QString>, KeychainError> read() override;
    Result<void, KeychainError> save(const QString& key) override;
    Result<void, KeychainError> remove() override;

    // "merivault.Vernel.deepl".
    static QString defaultService();

private:
    // The time left to one call: it cancels every libsecret call of it once the time is up.
    class Deadline;

    template<typename R> R forgettingOnFailure(const char* operation, R result);
    Result<std::optional<QString>, KeychainError> readOnce(const Deadline& deadline);
    std::optional<Result<std::optional<QString>, KeychainError>>
    readKnownItem(const Deadline& deadline);
    Result<void, KeychainError> saveOnce(const QString& key, const Deadline& deadline);
    Result<void, KeychainError> removeOnce(const Deadline& deadline);

    QString m_service;
    QString m_account;
    std::chrono::milliseconds m_timeout;
    // The connection to the Secret Service with its encrypted session, kept between calls: opening
    // one costs tens of milliseconds, and the coordinator reads the key on every press.
    std::shared_ptr<void> m_connection;
    // The item the last read found.
    std::shared_ptr<void> m_item;
};
