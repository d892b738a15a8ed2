/*
 * Parses JSON bytes into an object or an array, then reads typed members out of an object. Both
 * parse functions go through one shared parser that reports malformed input as nullopt, and then
 * check the top-level type. The member readers test the type before converting, because Qt's own
 * conversions would turn a mismatch into a default value.
 */
#include "StrictJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace StrictJson {

namespace {

std::optional<QJsonDocument> parse(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

} // namespace

std::optional<QJsonObject> parseObject(const QByteArray& bytes) {
    const auto document = parse(bytes);
    if (!document || !document->isObject())
        return std::nullopt;
    return document->object();
}

std::optional<QJsonArray> parseArray(const QByteArray& bytes) {
    const auto document = parse(bytes);
    if (!document || !document->isArray())
        return std::nullopt;
    return document->array();
}

std::optional<QString> string(const QJsonObject& object, QLatin1StringView key) {
    // A missing key yields an undefined value, which fails the type test just as null does, so
    // absence needs no separate check here or in the other readers.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolean(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> integer(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // The double serves only to test for a fraction: 2.0 passes, 2.5 does not. The result comes
    // from toInteger, since a double cannot hold every 64-bit integer exactly.
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // toInteger gives its default when the number is out of the 64-bit range: two different
    // defaults tell that case apart from a genuine value.
    const qint64 first = value.toInteger(0);
    // For 1e19 the two calls give 0 and 1, so it is refused; a genuine 0 gives 0 both times.
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

std::optional<QJsonArray> array(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

} // namespace StrictJson
