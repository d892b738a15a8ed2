/*
 * Decodes the usage answer into two counts, taking both or neither.
 */
#include "DeepLUsage.h"

#include "StrictJson.h"

std::optional<DeepLUsage> DeepLUsage::decode(const QByteArray& body) {
    const auto object = StrictJson::parseObject(body);
    if (!object)
        return std::nullopt;
    const auto count = StrictJson::integer(*object, QLatin1StringView("character_count"));
    const auto limit = StrictJson::integer(*object, QLatin1StringView("character_limit"));
    if (!count || !limit)
        return std::nullopt;
    // The two values are not compared, so a count above the limit is passed on.
    return DeepLUsage{*count, *limit};
}
