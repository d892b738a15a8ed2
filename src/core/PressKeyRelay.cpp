/*
 * Builds a key provider that looks at the held key on each call, so hold() and release() affect
 * providers already handed out.
 */
#include "PressKeyRelay.h"

#include "APIKeyStore.h"

DeepLClient::KeyProvider PressKeyRelay::keyProvider(APIKeyStore& store) {
    const DeepLClient::KeyProvider readStore = DeepLClient::keyProvider(store);
    return [this, readStore]() -> std::optional<QString> {
        if (m_key)
            return m_key;
        return readStore();
    };
}
