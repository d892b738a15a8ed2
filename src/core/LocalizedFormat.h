#pragma once

#include <QString>

// User-facing texts that carry a value are looked up under their French text with "%@" where a
// string goes and "%lld" where an integer goes; the value goes in after the lookup.
namespace LocalizedFormat {

// Replaces the first "%lld" of `localized` with `value` in decimal.
QString withInteger(const QString& localized, qint64 value);

// Replaces the first "%@" of `localized` with `value`.
QString withString(const QString& localized, const QString& value);

} // namespace LocalizedFormat
