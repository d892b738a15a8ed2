#pragma once

#include <QString>

#include <compare>
#include <optional>
#include <vector>

// A release version: dotted decimal parts ("1.10.2"), compared part by part as numbers, missing
// trailing parts counting as zero (so "1.0" equals "1.0.0" and "1.10" is newer than "1.9").
class UpdateVersion {
public:
    // Accepts one to eight parts of one to nine digits each; anything else is not a version.
    static std::optional<UpdateVersion> parse(const QString& text);

    QString toString() const { return m_text; }

    friend std::strong_ordering operator<=>(const UpdateVersion& a, const UpdateVersion& b);
    friend bool operator==(const UpdateVersion& a, const UpdateVersion& b) {
        return (a <=> b) == std::strong_ordering::equal;
    }

private:
    UpdateVersion(QString text, std::vector<quint32> parts);

    QString m_text;
    std::vector<quint32> m_parts;
};
