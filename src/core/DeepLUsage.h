#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The usage answer of the service: characters translated and allowed in the current billing
// period. Carried unchanged, a zero or negative limit included.
struct DeepLUsage {
    qint64 characterCount = 0;
    qint64 characterLimit = 0;

    // Keys "character_count" and "character_limit", both required integers; nothing on any miss.
    static std::optional<DeepLUsage> decode(const QByteArray& body);

    friend bool operator==(const DeepLUsage&, const DeepLUsage&) = default;
};
