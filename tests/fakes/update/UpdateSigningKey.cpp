/*
 * Makes a key pair with libsodium at construction and signs data with its secret half, giving a
 * detached signature that doesn't contain the data.
 */
#include "UpdateSigningKey.h"

#include <sodium.h>

UpdateSigningKey::UpdateSigningKey()
    : m_public(crypto_sign_PUBLICKEYBYTES, '\0')
    , m_secret(crypto_sign_SECRETKEYBYTES, '\0') {
    // Returns 1 when the library is already initialised, so a second key in the same process is no
    // failure.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(m_public.data()),
                        reinterpret_cast<unsigned char*>(m_secret.data()));
}

QByteArray UpdateSigningKey::sign(const QByteArray& data) const {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()),
                         reinterpret_cast<const unsigned char*>(m_secret.constData()));
    return signature;
}
