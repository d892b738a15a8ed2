/*
 * Inserts one value into an already translated text, by replacing the first matching placeholder;
 * "Mode %lld" with 3 gives "Mode 3".
 */
#include "LocalizedFormat.h"

namespace {

QString replaceFirst(QString text, QStringView placeholder, const QString& value) {
    const qsizetype at = text.indexOf(placeholder);
    // A text without the placeholder comes back unchanged.
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

QString LocalizedFormat::withInteger(const QString& localized, qint64 value) {
    return replaceFirst(localized, u"%lld", QString::number(value));
}

QString LocalizedFormat::withString(const QString& localized, const QString& value) {
    return replaceFirst(localized, u"%@", value);
}
