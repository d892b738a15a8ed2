#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// All-or-nothing reading of JSON bodies: a required key must be present with exactly the stated
// JSON type (no null, no conversion between types); the caller gives up on the first miss.
namespace StrictJson {

std::optional<QJsonObject> parseObject(const QByteArray& bytes);
std::optional<QJsonArray> parseArray(const QByteArray& bytes);

std::optional<QString> string(const QJsonObject& object, QLatin1StringView key);
std::optional<bool> boolean(const QJsonObject& object, QLatin1StringView key);
// A signed 64-bit integer: a number without a fractional part, within range.
std::optional<qint64> integer(const QJsonObject& object, QLatin1StringView key);
std::optional<QJsonArray> array(const QJsonObject& object, QLatin1StringView key);

} // namespace StrictJson
