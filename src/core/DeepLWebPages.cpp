/*
 * Builds the HTTPS addresses of the service's pages, all on the name that host() returns, so links
 * and labels agree.
 */
#include "DeepLWebPages.h"

namespace {

QUrl page(const QString& path) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(DeepLWebPages::host());
    url.setPath(path);
    return url;
}

} // namespace

QString DeepLWebPages::host() {
    return QStringLiteral("www.deepl.com");
}

QUrl DeepLWebPages::signUp() {
    // Built on the first call and kept for later ones.
    static const QUrl url = page(QStringLiteral("/pro-api"));
    return url;
}

QUrl DeepLWebPages::apiKeys() {
    static const QUrl url = page(QStringLiteral("/your-account/keys"));
    return url;
}

QUrl DeepLWebPages::accountSummary() {
    static const QUrl url = page(QStringLiteral("/your-account/summary"));
    return url;
}
