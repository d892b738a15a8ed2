#pragma once

#include "UpdateVersion.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

// One release of the feed.
struct UpdateRelease {
    UpdateVersion version;
    QDateTime published;
    QUrl downloadUrl;
    qint64 size = 0;
    // The detached Ed25519 signature of the download (64 bytes); empty when the feed gives none.
    QByteArray signature;
    // Plain text, shown as it stands; empty when the feed gives none.
    QString notes;
};
