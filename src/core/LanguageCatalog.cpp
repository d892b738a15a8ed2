/*
 * Supplies language lists for display and keeps them current between runs. The constructor tries
 * its sources in turn and stops at the first that yields languages; refresh() later replaces the
 * list with a fetched one and hands it to saveCache(), which writes the form that loadCache()
 * reads. m_fetchedAt ties these steps together: a cache read or a successful fetch sets it,
 * refreshIfStale() measures age from it, and saveCache() writes nothing without it. Filtering and
 * sorting work on copies, so the stored order stays as read or fetched.
 */
#include "LanguageCatalog.h"

#include "DeepLLanguagesResponse.h"
#include "Identity.h"
#include "LanguageListing.h"
#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <numeric>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

// Seven days come to 604,800,000 ms.
constexpr qint64 staleAfterMSecs = qint64(7) * 24 * 60 * 60 * 1000;
// DeepL's list of about a hundred languages makes a cache of some ten kilobytes; a file a hundred
// times larger is not ours, and is never read whole.
constexpr qint64 maxCacheFileBytes = 1024 * 1024;

// Shared by decodeCache() and encodeCache(); changing either name makes existing cache files
// undecodable, and loadCache() then deletes them.
const QString fetchedAtKey = QStringLiteral("fetchedAt");
const QString languagesKey = QStringLiteral("languages");

// The cache counts time as seconds since 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// The date `secondsSince2001` stands for, when it falls in the years 1 to 9999: beyond them the
// number is no date the cache could have written, and converting it would overflow.
std::optional<QDateTime> cacheDate(double secondsSince2001) {
    // Both bounds are seconds relative to 2001, so this one is negative. The upper bound is the
    // first instant of the year 10000 and is itself excluded.
    static const double earliest =
        double(referenceDate().secsTo(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)));
    static const double end =
        double(referenceDate().secsTo(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)));
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(secondsSince2001 >= earliest && secondsSince2001 < end))
        return std::nullopt;
    // Rounding to whole milliseconds undoes the division in encodeCache(): 1500 ms is stored as
    // 1.5 and comes back as 1500, even if the product lands slightly below a whole number.
    return referenceDate().addMSecs(qRound64(secondsSince2001 * 1000));
}

// An empty path, a file that does not open and a response that does not decode all give an empty
// list, which the constructor takes as the signal to use the built-in languages.
QList<DeepLLanguage> shippedLanguages(const QString& path) {
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto response = DeepLLanguagesResponse::decode(file.readAll());
    return response ? response->offeredLanguages() : QList<DeepLLanguage>{};
}

// Accepts a cache as a whole or not at all: one element that is not a valid language refuses the
// entire record, so a damaged file never yields a shortened list. An empty array does pass here;
// loadCache() turns it away.
std::optional<LanguageCatalog::Cache> decodeCache(const QByteArray& bytes) {
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const auto object = document.object();
    const auto fetchedAt = object.value(fetchedAtKey);
    const auto languages = object.value(languagesKey);
    if (!fetchedAt.isDouble() || !languages.isArray())
        return std::nullopt;
    const auto date = cacheDate(fetchedAt.toDouble());
    if (!date)
        return std::nullopt;

    LanguageCatalog::Cache cache;
    cache.fetchedAt = *date;
    for (const auto& element : languages.toArray()) {
        const auto language =
            element.isObject() ? DeepLLanguage::fromJson(element.toObject()) : std::nullopt;
        if (!language)
            return std::nullopt;
        cache.languages.append(*language);
    }
    return cache;
}

QByteArray encodeCache(const QDateTime& fetchedAt, const QList<DeepLLanguage>& languages) {
    QJsonArray array;
    for (const auto& language : languages)
        array.append(language.toJson());
    const QJsonObject object{
        {fetchedAtKey, double(referenceDate().msecsTo(fetchedAt)) / 1000.0},
        {languagesKey, array},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The case name as the log shows it, with the payload of the one case that has one.
QString logName(const TranslationError& error) {
    if (error.kind() == TranslationError::Kind::serverUnavailable)
        return QStringLiteral("%1(statusCode: %2)").arg(error.caseName()).arg(error.statusCode());
    return error.caseName();
}

// The length is passed explicitly and the characters are copied, so the result does not depend on
// the lifetime of `text`.
icu::UnicodeString toICU(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                              int32_t(text.size()));
}

// `role` points to the flag to test, which lets one filter serve both directions. With the
// built-in list, the source role keeps "en" and "fr", and the target role keeps "en-GB", "en-US"
// and "fr".
QList<DeepLLanguage> usable(const QList<DeepLLanguage>& languages, bool DeepLLanguage::*role) {
    QList<DeepLLanguage> kept;
    std::copy_if(languages.cbegin(), languages.cend(), std::back_inserter(kept),
                 [role](const DeepLLanguage& language) { return language.*role; });
    return kept;
}

} // namespace

LanguageCatalog::LanguageCatalog(LanguageListing& lister, QString cachePath,
                                 QString shippedListPath, QLocale locale, WallClock now,
                                 QObject* parent)
    : QObject(parent)
    , m_lister(lister)
    , m_cachePath(std::move(cachePath))
    , m_locale(std::move(locale))
    , m_now(std::move(now)) {
    // Only a cache supplies a fetch date. The shipped and built-in lists leave m_fetchedAt empty,
    // so the next refreshIfStale() fetches whatever their age.
    if (auto cache = loadCache(m_cachePath)) {
        m_languages = std::move(cache->languages);
        m_fetchedAt = cache->fetchedAt;
        return;
    }
    m_languages = shippedLanguages(shippedListPath);
    if (m_languages.isEmpty())
        m_languages = fallbackLanguages();
}

const QList<DeepLLanguage>& LanguageCatalog::fallbackLanguages() {
    static const QList<DeepLLanguage> languages{
        {QStringLiteral("en"), QStringLiteral("English"), true, false},
        {QStringLiteral("en-GB"), QStringLiteral("English (British)"), false, true},
        {QStringLiteral("en-US"), QStringLiteral("English (American)"), false, true},
        {QStringLiteral("fr"), QStringLiteral("French"), true, true},
    };
    return languages;
}

QString LanguageCatalog::defaultCacheFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QLatin1Char('/') + QLatin1String(Identity::bundleIdentifier) +
           QStringLiteral("/deepl-languages.json");
}

QString LanguageCatalog::shippedListResourcePath() {
    return QStringLiteral(":/DeepLLanguages.json");
}

// Cache file

std::optional<LanguageCatalog::Cache> LanguageCatalog::loadCache(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte more than the limit reveals an oversized file without loading it all:
    // 1,048,577 bytes read means too large, while exactly 1,048,576 is still accepted.
    const QByteArray bytes = file.read(maxCacheFileBytes + 1);
    // The file is closed before the removal below, which works on the path.
    file.close();
    auto cache = bytes.size() > maxCacheFileBytes ? std::nullopt : decodeCache(bytes);
    if (!cache || cache->languages.isEmpty()) {
        qCWarning(lcLanguages).noquote() << QStringLiteral("Cache des langues illisible, supprimé");
        QFile::remove(path);
        return std::nullopt;
    }
    return cache;
}

void LanguageCatalog::saveCache() {
    if (!m_fetchedAt)
        return;
    QString failure;
    if (!QDir().mkpath(QFileInfo(m_cachePath).absolutePath())) {
        failure = QStringLiteral("dossier %1 impossible à créer")
                      .arg(QFileInfo(m_cachePath).absolutePath());
    } else {
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // failed write leaves the previous cache intact. The conditions run in order and stop at
        // the first failure, whose text is then logged; the list in memory is unaffected.
        QSaveFile file(m_cachePath);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(encodeCache(*m_fetchedAt, m_languages)) < 0 || !file.commit())
            failure = file.errorString();
    }
    if (!failure.isEmpty())
        qCCritical(lcLanguages).noquote()
            << QStringLiteral("Écriture du cache des langues impossible : %1").arg(failure);
}

// Lists

QList<DeepLLanguage> LanguageCatalog::sourceLanguages() const {
    return sortedByDisplayName(usable(m_languages, &DeepLLanguage::usableAsSource));
}

QList<DeepLLanguage> LanguageCatalog::targetLanguages() const {
    return sortedByDisplayName(usable(m_languages, &DeepLLanguage::usableAsTarget));
}

QList<DeepLLanguage>
LanguageCatalog::sortedByDisplayName(const QList<DeepLLanguage>& languages) const {
    // Display names are computed once per language here rather than at each comparison, and stay
    // at the same index as their language.
    std::vector<icu::UnicodeString> names;
    names.reserve(size_t(languages.size()));
    for (const auto& language : languages)
        names.push_back(toICU(language.displayName(m_locale)));

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(
        icu::Locale::forLanguageTag(m_locale.bcp47Name().toStdString(), status), status));
    // A locale tag that ICU refuses, or a collator it cannot create for it, falls back to the root
    // collation. The status must be reset first, because ICU functions do nothing when handed a
    // failed one.
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }

    // Indices are sorted instead of the languages, so names and languages stay paired. For the
    // names "French", "English" the order goes from {0, 1} to {1, 0}, and the result is then read
    // through it.
    std::vector<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        UErrorCode compareStatus = U_ZERO_ERROR;
        // Only a strictly smaller name counts as less, so names that collate equal keep their
        // incoming order under the stable sort.
        return collator->compare(names[size_t(a)], names[size_t(b)], compareStatus) == UCOL_LESS;
    });

    QList<DeepLLanguage> sorted;
    sorted.reserve(languages.size());
    for (const auto index : order)
        sorted.append(languages.at(index));
    return sorted;
}

// Refresh

QCoro::Task<> LanguageCatalog::refresh(CancellationToken token) {
    if (m_isRefreshing)
        co_return;
    // Set before the suspension below, so that a second call arriving while the fetch is pending
    // returns at once.
    setIsRefreshing(true);
    // The catalog can be destroyed while the coroutine waits. This guard lives in the coroutine's
    // frame, not in the object, and must be tested before any member is touched again.
    const QPointer<LanguageCatalog> alive(this);
    const auto outcome = co_await m_lister.fetchLanguages(std::move(token));
    if (!alive)
        co_return;

    // An empty outcome means cancellation: the list, its date and the failure flag stay as they
    // were, and only the running flag is cleared at the end.
    if (outcome) {
        // An empty list is handled as an unexpected response, which keeps the catalog from ever
        // becoming empty.
        if (outcome->hasValue() && !outcome->value().isEmpty()) {
            // The list and its date must both be in place before saveCache(), which encodes the
            // two members. The date is renewed even when the fetched list equals the current one,
            // so the age restarts.
            setLanguages(outcome->value());
            m_fetchedAt = m_now();
            setRefreshFailed(false);
            saveCache();
        } else {
            const auto error = outcome->hasValue()
                                   ? TranslationError(TranslationError::Kind::unexpectedResponse)
                                   : outcome->error();
            // Having no key is not shown as a failure, and it also clears one left by an earlier
            // refresh.
            if (error.kind() == TranslationError::Kind::missingAPIKey) {
                setRefreshFailed(false);
            } else {
                qCCritical(lcLanguages).noquote()
                    << QStringLiteral("Mise à jour de la liste des langues impossible : %1")
                           .arg(logName(error));
                setRefreshFailed(true);
            }
        }
    }
    setIsRefreshing(false);
}

QCoro::Task<> LanguageCatalog::refreshIfStale(CancellationToken token) {
    // An age of exactly seven days still counts as fresh. A failed refresh does not move the date,
    // so the next call tries again.
    if (!m_fetchedAt || m_fetchedAt->msecsTo(m_now()) > staleAfterMSecs)
        co_await refresh(std::move(token));
}

void LanguageCatalog::setLanguages(const QList<DeepLLanguage>& languages) {
    if (m_languages == languages)
        return;
    // The new value is stored before the signal, so slots that read the property see it; the two
    // setters below keep the same order.
    m_languages = languages;
    emit languagesChanged();
}

void LanguageCatalog::setRefreshFailed(bool failed) {
    if (m_refreshFailed == failed)
        return;
    m_refreshFailed = failed;
    emit refreshFailedChanged();
}

void LanguageCatalog::setIsRefreshing(bool refreshing) {
    if (m_isRefreshing == refreshing)
        return;
    m_isRefreshing = refreshing;
    emit isRefreshingChanged();
}
