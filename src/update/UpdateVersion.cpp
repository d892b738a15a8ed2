/*
 * Turns dotted decimal text into number parts once, so that comparing two versions needs no
 * parsing and cannot fail.
 */
#include "UpdateVersion.h"

#include <QRegularExpression>

std::optional<UpdateVersion> UpdateVersion::parse(const QString& text) {
    // Nine digits at most keep a part at or below 999999999, which fits quint32, so toUInt()
    // cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,7}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    std::vector<quint32> parts;
    for (const QString& part : text.split(QLatin1Char('.')))
        parts.push_back(part.toUInt());
    // "1.0.0" is kept as {1} and "0.0" as {0}; m_text keeps its zeros.
    while (parts.size() > 1 && parts.back() == 0)
        parts.pop_back();
    return UpdateVersion(text, std::move(parts));
}

UpdateVersion::UpdateVersion(QString text, std::vector<quint32> parts)
    : m_text(std::move(text))
    , m_parts(std::move(parts)) {}

std::strong_ordering operator<=>(const UpdateVersion& a, const UpdateVersion& b) {
    const size_t count = std::max(a.m_parts.size(), b.m_parts.size());
    for (size_t i = 0; i < count; ++i) {
        const quint32 left = i < a.m_parts.size() ? a.m_parts[i] : 0;
        const quint32 right = i < b.m_parts.size() ? b.m_parts[i] : 0;
        if (left != right)
            return left <=> right;
    }
    return std::strong_ordering::equal;
}
