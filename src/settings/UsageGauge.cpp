/*
 * Turns a character count and its limit into a clamped fraction, a tint and localized texts.
 * fraction() and tint() handle a limit below 1 before they call ratio(), which divides unchecked.
 * Percentages go through ICU, counts through QLocale into translated sentences.
 */
#include "UsageGauge.h"

#include <algorithm>
#include <memory>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace {

// `localized` with each "%lld" in turn replaced by the next of `values`.
QString withGroupedIntegers(QString localized, std::initializer_list<qint64> values,
                            const QLocale& locale) {
    const QStringView placeholder = u"%lld";
    qsizetype from = 0;
    // Values go in by position, so a translation must keep their order; with fewer placeholders
    // the remaining values are dropped.
    for (const qint64 value : values) {
        const qsizetype at = localized.indexOf(placeholder, from);
        if (at < 0)
            break;
        const QString number = locale.toString(value);
        localized.replace(at, placeholder.size(), number);
        // The search resumes behind the inserted number: in "%lld sur %lld" with 5 and 10, the
        // first is replaced at 0, `from` becomes 1, and the result is "5 sur 10".
        from = at + number.size();
    }
    return localized;
}

// A whole percentage by the locale's own pattern ("90 %", "90%", "%90").
QString formattedPercent(double fraction, const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale =
        icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    std::unique_ptr<icu::NumberFormat> format;
    if (U_SUCCESS(status))
        format.reset(icu::NumberFormat::createPercentInstance(icuLocale, status));
    // Without a usable ICU format the number and sign are simply joined, in that order for every
    // locale.
    if (!format || U_FAILURE(status))
        return locale.toString(qRound(fraction * 100)) + locale.percent();
    // ICU multiplies by 100 itself, so the fraction goes in as it is: 0.456 gives 46.
    format->setMaximumFractionDigits(0);
    icu::UnicodeString text;
    format->format(fraction, text);
    // Both sides are UTF-16. The length is passed because the buffer need not end in a null, and
    // QString copies it before `text` goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

double UsageGauge::ratio() const {
    return double(m_usage.characterCount) / double(m_usage.characterLimit);
}

double UsageGauge::fraction() const {
    if (m_usage.characterLimit < 1)
        return 1;
    return std::clamp(ratio(), 0.0, 1.0);
}

UsageGauge::Tint UsageGauge::tint() const {
    if (m_usage.characterLimit < 1)
        return Tint::red;
    const double used = ratio();
    if (used <= 0)
        return Tint::accent;
    if (used >= 1)
        return Tint::red;
    // Uses the unrounded ratio: 450 000 of 500 000 is exactly at the orange threshold, and 499 999
    // is still orange although its percentage rounds to 100.
    if (used >= 0.9)
        return Tint::orange;
    return Tint::accent;
}

QString UsageGauge::percentText(const QLocale& locale) const {
    return formattedPercent(fraction(), locale);
}

QString UsageGauge::sentence(const QLocale& locale) const {
    return withGroupedIntegers(tr("%lld caractères traduits sur %lld ce mois-ci."),
                               {m_usage.characterCount, m_usage.characterLimit}, locale);
}

QString UsageGauge::accessibleValue(const QLocale& locale) const {
    return withGroupedIntegers(tr("%lld caractères traduits sur %lld"),
                               {m_usage.characterCount, m_usage.characterLimit}, locale);
}

QString UsageGauge::countText(const QLocale& locale) const {
    return withGroupedIntegers(tr("%lld caractères"), {m_usage.characterCount}, locale);
}
