#pragma once

#include "DeepLClient.h"

#include <QString>

#include <optional>

class APIKeyStore;

// Carries the key that the coordinator read at the start of a press to the DeepL client's key
// provider, so that one press reads the key store once. Outside a press it holds nothing, and the
// provider reads the store itself (verification, languages, usage). Main thread only.
class PressKeyRelay {
public:
    void hold(const QString& key) { m_key = key; }
    void release() { m_key.reset(); }
    const std::optional<QString>& heldKey() const { return m_key; }

    // The DeepL client's key provider: the held key during a press, else a read of `store`.
    // Both must outlive the provider.
    DeepLClient::KeyProvider keyProvider(APIKeyStore& store);

private:
    std::optional<QString> m_key;
};
