/*
 * Reads the feed all or nothing: the size is checked before the JSON parser runs, then the root
 * object, then the entries in turn, and the first entry that breaks a rule ends the reading with
 * malformedFeed. A release that comes out therefore has its fields already checked and converted.
 * Choosing an update is then one pass over the accepted list, which needs no particular order.
 */
#include "UpdateFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace {

std::optional<UpdateRelease> parseRelease(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    static const QSet<QString> allowed{QStringLiteral("version"),   QStringLiteral("published"),
                                       QStringLiteral("url"),       QStringLiteral("size"),
                                       QStringLiteral("signature"), QStringLiteral("notes")};
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!allowed.contains(it.key()))
            return std::nullopt;
    }

    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue published = object.value(QStringLiteral("published"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue size = object.value(QStringLiteral("size"));
    const QJsonValue signature = object.value(QStringLiteral("signature"));
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    // A missing member reads as undefined, which is neither string nor number, so this test also
    // enforces presence.
    if (!version.isString() || !published.isString() || !url.isString() || !size.isDouble())
        return std::nullopt;
    // An explicit null is not undefined, so it is refused here.
    if (!(signature.isUndefined() || signature.isString()) ||
        !(notes.isUndefined() || notes.isString()))
        return std::nullopt;

    const auto parsedVersion = UpdateVersion::parse(version.toString());
    if (!parsedVersion)
        return std::nullopt;

    const QDateTime date = QDateTime::fromString(published.toString(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;

    // Plain http counts as well formed here; whether it may be fetched is for
    // UpdateEngineOptions::acceptsAddress to say.
    const QUrl address(url.toString(), QUrl::StrictMode);
    const QString scheme = address.scheme();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;

    // JSON numbers arrive as doubles. Doubles hold every integer from 1 to 1073741824 exactly, so
    // once fractions such as 1.5 are refused the cast to qint64 loses nothing.
    const double bytes = size.toDouble();
    if (!(bytes >= 1 && bytes <= double(UpdateFeed::maximumDownloadSize)) ||
        std::floor(bytes) != bytes)
        return std::nullopt;

    QByteArray signatureBytes;
    if (signature.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            signature.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // A signature that is present must decode to 64 bytes, so empty signatureBytes can only
        // mean that the feed gave none.
        if (!decoded || decoded.decoded.size() != 64)
            return std::nullopt;
        signatureBytes = decoded.decoded;
    }

    const QString notesText = notes.toString();
    if (notesText.size() > UpdateFeed::maximumNotesLength)
        return std::nullopt;

    return UpdateRelease{*parsedVersion, date.toUTC(),   address,
                         qint64(bytes),  signatureBytes, notesText};
}

} // namespace

Result<UpdateFeed, UpdateError> UpdateFeed::parse(const QByteArray& document) {
    if (document.size() > maximumSize)
        return fail(UpdateError(UpdateError::Kind::feedTooLarge));
    const UpdateError malformed(UpdateError::Kind::malformedFeed);

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return fail(malformed);
    const QJsonObject root = json.object();
    // An empty array passes and yields a feed without releases, which offers no update.
    if (root.size() != 1 || !root.value(QStringLiteral("releases")).isArray())
        return fail(malformed);

    UpdateFeed feed;
    for (const QJsonValue& entry : root.value(QStringLiteral("releases")).toArray()) {
        auto release = parseRelease(entry);
        if (!release)
            return fail(malformed);
        feed.m_releases.push_back(std::move(*release));
    }
    return feed;
}

std::optional<UpdateRelease> UpdateFeed::newestReleaseAfter(const UpdateVersion& installed) const {
    std::optional<UpdateRelease> newest;
    for (const UpdateRelease& release : m_releases) {
        // With 1.1.0 installed and 1.2.0, 1.4.0, 1.3.0 listed, newest becomes 1.2.0, then 1.4.0,
        // and stays there. Of two entries with equal versions the first is kept.
        if (release.version > installed && (!newest || release.version > newest->version))
            newest = release;
    }
    return newest;
}
