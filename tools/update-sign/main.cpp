// Signs Vernel releases for the update feed.
//   vernel-update-sign keygen SECRET-KEY-FILE   writes a new key pair's secret half (mode 0600)
//                                               and prints the public key in hex, the value of
//                                               the VERNEL_UPDATE_PUBLIC_KEY build setting
//   vernel-update-sign sign SECRET-KEY-FILE FILE   prints the base64 signature for the feed
#include <QByteArray>
#include <QFile>
#include <QTextStream>

#include <sodium.h>

namespace {

int usage() {
    QTextStream(stderr) << "usage: vernel-update-sign keygen SECRET-KEY-FILE\n"
                           "       vernel-update-sign sign SECRET-KEY-FILE FILE\n";
    return 2;
}

int keygen(const QString& secretPath) {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    QFile file(secretPath);
    // Created readable by its owner only, and never over an existing key.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFile::ReadOwner | QFile::WriteOwner)) {
        QTextStream(stderr) << "cannot create " << secretPath << " (it must not exist yet)\n";
        return 1;
    }
    file.write(QByteArray(reinterpret_cast<const char*>(secretKey), sizeof secretKey).toBase64());
    file.write("\n");
    sodium_memzero(secretKey, sizeof secretKey);
    QTextStream(stdout)
        << QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toHex() << "\n";
    return 0;
}

int sign(const QString& secretPath, const QString& path) {
    QFile secretFile(secretPath);
    QFile file(path);
    if (!secretFile.open(QIODevice::ReadOnly) || !file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read the key or the file\n";
        return 1;
    }
    const QByteArray secret = QByteArray::fromBase64(secretFile.readAll().trimmed());
    if (secret.size() != crypto_sign_SECRETKEYBYTES) {
        QTextStream(stderr) << "not a secret key\n";
        return 1;
    }
    const QByteArray data = file.readAll();
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<unsigned long long>(data.size()),
                         reinterpret_cast<const unsigned char*>(secret.data()));
    QTextStream(stdout)
        << QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64()
        << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0)
        return 1;
    if (argc == 3 && qstrcmp(argv[1], "keygen") == 0)
        return keygen(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "sign") == 0)
        return sign(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    return usage();
}
