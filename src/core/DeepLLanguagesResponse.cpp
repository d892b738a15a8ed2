/*
 * Decodes the languages answer strictly, then selects what to offer. decode passes each element
 * through decodeItem and stops at the first failure, so a response never holds a partial list.
 * Filtering comes later, in offeredLanguages, so even an item that will not be offered must be
 * complete.
 */
#include "DeepLLanguagesResponse.h"

#include "StrictJson.h"

namespace {

std::optional<DeepLLanguagesResponse::Item> decodeItem(const QJsonValue& element) {
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject object = element.toObject();
    const auto lang = StrictJson::string(object, QLatin1StringView("lang"));
    const auto name = StrictJson::string(object, QLatin1StringView("name"));
    const auto source = StrictJson::boolean(object, QLatin1StringView("usable_as_source"));
    const auto target = StrictJson::boolean(object, QLatin1StringView("usable_as_target"));
    const auto status = StrictJson::string(object, QLatin1StringView("status"));
    if (!lang || !name || !source || !target || !status)
        return std::nullopt;
    return DeepLLanguagesResponse::Item{*lang, *name, *source, *target, *status};
}

} // namespace

std::optional<DeepLLanguagesResponse> DeepLLanguagesResponse::decode(const QByteArray& body) {
    // An empty array gives a response without items, which is distinct from the nullopt of a
    // failed parse.
    const auto elements = StrictJson::parseArray(body);
    if (!elements)
        return std::nullopt;
    DeepLLanguagesResponse response;
    response.items.reserve(elements->size());
    for (const QJsonValue& element : *elements) {
        auto item = decodeItem(element);
        if (!item)
            return std::nullopt;
        response.items.append(std::move(*item));
    }
    return response;
}

QList<DeepLLanguage> DeepLLanguagesResponse::offeredLanguages() const {
    QList<DeepLLanguage> languages;
    for (const Item& item : items) {
        // The status comparison is case-sensitive: "Stable" is skipped, as is a stable item with
        // both usable flags false.
        if (item.status != QLatin1StringView("stable") || item.lang.isEmpty() ||
            !(item.usableAsSource || item.usableAsTarget))
            continue;
        languages.append({item.lang, item.name, item.usableAsSource, item.usableAsTarget});
    }
    return languages;
}
