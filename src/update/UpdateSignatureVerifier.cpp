/*
 * Checks a signature over bytes in memory or over a mapped file, and answers false for any failure
 * on the way, such as a file that does not open.
 */
#include "UpdateSignatureVerifier.h"

#include <QFile>

#include <sodium.h>

UpdateSignatureVerifier::UpdateSignatureVerifier(QByteArrayView publicKey)
    : m_publicKey(publicKey.toByteArray()) {}

bool UpdateSignatureVerifier::verify(QByteArrayView data, QByteArrayView signature) const {
    static_assert(publicKeySize == crypto_sign_PUBLICKEYBYTES);
    static_assert(signatureSize == crypto_sign_BYTES);
    if (sodium_init() < 0)
        return false;
    // libsodium takes bare pointers and reads fixed lengths, so a shorter key or signature would
    // be read past its end.
    if (m_publicKey.size() != publicKeySize || signature.size() != signatureSize)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.data()),
               reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<unsigned long long>(data.size()),
               reinterpret_cast<const unsigned char*>(m_publicKey.data())) == 0;
}

bool UpdateSignatureVerifier::verifyFile(const QString& path, QByteArrayView signature) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // An empty file cannot be mapped, so its signature is checked over zero bytes.
    if (size == 0)
        return verify(QByteArrayView(), signature);
    const uchar* bytes = file.map(0, size);
    if (!bytes)
        return false;
    // The view points into the mapping, so the check has to finish before unmap.
    const bool valid = verify(QByteArrayView(bytes, size), signature);
    file.unmap(const_cast<uchar*>(bytes));
    return valid;
}
