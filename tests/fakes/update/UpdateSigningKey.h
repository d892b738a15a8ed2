#pragma once

#include <QByteArray>

// A fresh Ed25519 key pair for tests that sign their own downloads.
class UpdateSigningKey {
public:
    UpdateSigningKey();

    QByteArray publicKey() const { return m_public; }
    QByteArray sign(const QByteArray& data) const;

private:
    QByteArray m_public;
    QByteArray m_secret;
};
