/*
 * Settles the engine's settings and its address rule: build definitions fill in the feed and the
 * key, an undefined one leaving its field empty, and one test of scheme and host judges an
 * address.
 */
#include "UpdateEngineOptions.h"

#include "Identity.h"

#include <QHostAddress>
#include <QStandardPaths>

UpdateEngineOptions UpdateEngineOptions::fromBuild() {
    UpdateEngineOptions options;
#ifdef VERNEL_UPDATE_FEED_URL
    options.feedUrl = QUrl(QStringLiteral(VERNEL_UPDATE_FEED_URL), QUrl::StrictMode);
#endif
#ifdef VERNEL_UPDATE_PUBLIC_KEY
    options.publicKey = QByteArray::fromHex(VERNEL_UPDATE_PUBLIC_KEY);
#endif
    options.installedVersion = Identity::shortVersion();
    return options;
}

bool UpdateEngineOptions::acceptsAddress(const QUrl& url) const {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http") || !allowsPlainHttpOnLoopback)
        return false;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

QString UpdateEngineOptions::resolvedDownloadFolder() const {
    if (!downloadFolder.isEmpty())
        return downloadFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}
