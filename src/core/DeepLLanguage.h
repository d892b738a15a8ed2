#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QLocale>
#include <QString>

#include <optional>

// One language of the translation service, identified by its code. Kept by the language catalog,
// its cache file and the language pickers.
struct DeepLLanguage {
    // The service's code, as the service spells it ("en-GB", "fr").
    QString code;
    // The service's English name; the fallback display name.
    QString englishName;
    bool usableAsSource = false;
    bool usableAsTarget = false;

    // The locale's name for `code` with its first user-perceived character upper-cased by the
    // locale's own rules ("Allemand" in French), or `englishName` when the locale has no name.
    QString displayName(const QLocale& locale) const;

    // The cache file's form: keys "code", "englishName", "usableAsSource", "usableAsTarget",
    // all written, all required when read.
    QJsonObject toJson() const;
    static std::optional<DeepLLanguage> fromJson(const QJsonObject& object);

    friend bool operator==(const DeepLLanguage&, const DeepLLanguage&) = default;
    friend size_t qHash(const DeepLLanguage& language, size_t seed = 0) {
        return qHashMulti(seed, language.code, language.englishName, language.usableAsSource,
                          language.usableAsTarget);
    }
};
