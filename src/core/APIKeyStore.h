#pragma once

#include "KeychainError.h"
#include "Result.h"

#include <QString>

#include <optional>

// The user's API key in the system's secret store. Every call is synchronous, on the main thread.
class APIKeyStore {
public:
    virtual ~APIKeyStore() = default;
    // The stored key, or nullopt when none is stored (not a failure). invalidData when the stored
    // data is not UTF-8 text, unexpectedStatus for any other failure.
    virtual Result<std::optional<QString>, KeychainError> read() = 0;
    // Stores `key` as the one key, replacing any stored key.
    virtual Result<void, KeychainError> save(const QString& key) = 0;
    // Removes the stored key; succeeds when none is stored.
    virtual Result<void, KeychainError> remove() = 0;
};
