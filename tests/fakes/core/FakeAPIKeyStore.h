#pragma once

#include "APIKeyStore.h"

// An in-memory key store. A set `…Error` makes that call fail (and change nothing).
class FakeAPIKeyStore final : public APIKeyStore {
public:
    Result<std::optional<QString>, KeychainError> read() override;
    Result<void, KeychainError> save(const QString& key) override;
    Result<void, KeychainError> remove() override;

    std::optional<QString> key;
    std::optional<KeychainError> readError;
    std::optional<KeychainError> saveError;
    std::optional<KeychainError> removeError;
    int readCount = 0;
    int saveCount = 0;
    int removeCount = 0;
};
