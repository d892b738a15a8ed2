/*
 * Counts each call before looking at its scripted error, so failed attempts count too; reading
 * with no key stored succeeds with an empty optional.
 */
#include "FakeAPIKeyStore.h"

Result<std::optional<QString>, KeychainError> FakeAPIKeyStore::read() {
    ++readCount;
    if (readError)
        return fail(*readError);
    return key;
}

Result<void, KeychainError> FakeAPIKeyStore::save(const QString& newKey) {
    ++saveCount;
    if (saveError)
        return fail(*saveError);
    key = newKey;
    return {};
}

Result<void, KeychainError> FakeAPIKeyStore::remove() {
    ++removeCount;
    if (removeError)
        return fail(*removeError);
    key.reset();
    return {};
}
