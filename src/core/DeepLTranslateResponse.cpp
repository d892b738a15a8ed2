/*
 * Decodes a translate answer from the outside in, first the object and its "translations" array,
 * then each item, and returns nothing at the first mismatch.
 */
#include "DeepLTranslateResponse.h"

#include "StrictJson.h"

std::optional<DeepLTranslateResponse> DeepLTranslateResponse::decode(const QByteArray& body) {
    const auto object = StrictJson::parseObject(body);
    if (!object)
        return std::nullopt;
    const auto elements = StrictJson::array(*object, QLatin1StringView("translations"));
    if (!elements)
        return std::nullopt;
    DeepLTranslateResponse response;
    response.translations.reserve(elements->size());
    for (const QJsonValue& element : *elements) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject item = element.toObject();
        const auto text = StrictJson::string(item, QLatin1StringView("text"));
        const auto detected =
            StrictJson::string(item, QLatin1StringView("detected_source_language"));
        if (!text || !detected)
            return std::nullopt;
        response.translations.append({*text, *detected});
    }
    // Items keep the answer's order; with none, the list is empty, so check it before taking the
    // first.
    return response;
}
