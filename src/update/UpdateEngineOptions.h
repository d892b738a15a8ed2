#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the update engine is built with. Production builds take everything from the build
// settings; tests give their own feed, key and folder.
struct UpdateEngineOptions {
    // Empty: this build has no feed, and the engine cannot check.
    QUrl feedUrl;
    // The raw 32-byte Ed25519 public key that every download must be signed with.
    QByteArray publicKey;
    // The version the user runs, compared with the feed's.
    QString installedVersion;
    // Where verified downloads go; empty means the user's download folder.
    QString downloadFolder;
    // Lets a test's feed server on the loopback interface speak plain http. Never set in the
    // program: every other http address is refused whatever this says.
    bool allowsPlainHttpOnLoopback = false;

    // The feed address and public key of the build, the program's version, the download folder.
    static UpdateEngineOptions fromBuild();

    // Whether the engine may fetch from `url`: https with a host, or http on loopback when allowed.
    bool acceptsAddress(const QUrl& url) const;
    QString resolvedDownloadFolder() const;
};
