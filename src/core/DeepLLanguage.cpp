/*
 * Names a language for display and moves it to and from its cached JSON. displayName reads both
 * the code and the locale as BCP 47 tags, asks ICU for the name and capitalizes its first
 * grapheme. The helpers signal "no name" by an empty string, and the stored English name is then
 * returned without capitalization.
 */
#include "DeepLLanguage.h"

#include "StrictJson.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

namespace {

// Both string types hold UTF-16, so the units are copied unchanged and the result does not depend
// on the ICU buffer's lifetime.
QString fromICU(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toICU(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                              int32_t(text.size()));
}

// The ICU locale of a BCP 47 tag such as "en-GB" or "zh-Hans"; bogus when the tag is malformed.
icu::Locale icuLocaleForTag(const QString& tag) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    if (U_FAILURE(status))
        locale.setToBogus();
    return locale;
}

icu::Locale icuLocale(const QLocale& locale) {
    return icuLocaleForTag(locale.bcp47Name());
}

// The locale's name for the language `code`, or empty when it knows none (ICU then echoes the
// code back).
QString localizedName(const QString& code, const icu::Locale& displayLocale) {
    const icu::Locale language = icuLocaleForTag(code);
    // A tag can parse and still have no language part, as "und" does, which leaves nothing to
    // name.
    if (language.isBogus() || QString::fromLatin1(language.getLanguage()).isEmpty())
        return {};
    icu::UnicodeString name;
    language.getDisplayName(displayLocale, name);
    const QString result = fromICU(name);
    // ICU writes the same locale with an underscore, "en_GB" for the code "en-GB", so an echo is
    // looked for in both spellings.
    const QString canonicalCode = QString::fromLatin1(language.getName());
    if (result.compare(code, Qt::CaseInsensitive) == 0 ||
        result.compare(canonicalCode, Qt::CaseInsensitive) == 0)
        return {};
    return result;
}

QString withCapitalizedFirstCharacter(const QString& text, const icu::Locale& locale) {
    const icu::UnicodeString source = toICU(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(
        icu::BreakIterator::createCharacterInstance(locale, status));
    if (U_FAILURE(status))
        return text;
    // The iterator refers to `source` instead of copying it, so `source` must stay alive and
    // unchanged while the boundary is sought.
    graphemes->setText(source);
    graphemes->first();
    // The end of the first grapheme in UTF-16 units: 1 for "allemand", 2 for an "e" followed by a
    // combining accent. Empty text has no such boundary.
    const int32_t end = graphemes->next();
    if (end == icu::BreakIterator::DONE)
        return text;
    icu::UnicodeString first;
    source.extract(0, end, first);
    // Upper-casing can change the length ("ß" becomes "SS"), so the rest is cut from `source` at
    // the old boundary.
    first.toUpper(locale);
    icu::UnicodeString rest;
    source.extract(end, source.length() - end, rest);
    return fromICU(first) + fromICU(rest);
}

} // namespace

QString DeepLLanguage::displayName(const QLocale& locale) const {
    const icu::Locale displayLocale = icuLocale(locale);
    const QString name = localizedName(code, displayLocale);
    if (name.isEmpty())
        return englishName;
    return withCapitalizedFirstCharacter(name, displayLocale);
}

QJsonObject DeepLLanguage::toJson() const {
    return QJsonObject{
        {QStringLiteral("code"), code},
        {QStringLiteral("englishName"), englishName},
        {QStringLiteral("usableAsSource"), usableAsSource},
        {QStringLiteral("usableAsTarget"), usableAsTarget},
    };
}

std::optional<DeepLLanguage> DeepLLanguage::fromJson(const QJsonObject& object) {
    const auto code = StrictJson::string(object, QLatin1StringView("code"));
    const auto englishName = StrictJson::string(object, QLatin1StringView("englishName"));
    const auto usableAsSource = StrictJson::boolean(object, QLatin1StringView("usableAsSource"));
    const auto usableAsTarget = StrictJson::boolean(object, QLatin1StringView("usableAsTarget"));
    // One unreadable field drops the whole entry; the struct's default flags never stand in for
    // it.
    if (!code || !englishName || !usableAsSource || !usableAsTarget)
        return std::nullopt;
    return DeepLLanguage{*code, *englishName, *usableAsSource, *usableAsTarget};
}
