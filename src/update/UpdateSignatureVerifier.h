#pragma once

#include <QByteArrayView>
#include <QString>

// Checks a detached Ed25519 signature (libsodium) of a downloaded file.
class UpdateSignatureVerifier {
public:
    static constexpr qsizetype publicKeySize = 32;
    static constexpr qsizetype signatureSize = 64;

    explicit UpdateSignatureVerifier(QByteArrayView publicKey);

    // True only when `signature` is a valid signature of `data` by the key's owner. A key or a
    // signature of the wrong size never verifies.
    bool verify(QByteArrayView data, QByteArrayView signature) const;
    // The same over the whole file at `path`, mapped rather than read into memory.
    bool verifyFile(const QString& path, QByteArrayView signature) const;

private:
    QByteArray m_publicKey;
};
