#pragma once

#include "CancellationToken.h"
#include "DeepLLanguage.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>

#include <functional>
#include <optional>

class LanguageListing;

// The DeepL languages that the pickers offer, never empty: the list cached by the last successful
// refresh, else the shipped list, else four built-in languages. Refreshed from DeepL on demand.
// Main thread only; observed properties notify only on a change.
class LanguageCatalog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<DeepLLanguage> languages READ languages NOTIFY languagesChanged)
    Q_PROPERTY(bool refreshFailed READ refreshFailed NOTIFY refreshFailedChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)

public:
    using WallClock = std::function<QDateTime()>;

    // The cache file's record.
    struct Cache {
        QDateTime fetchedAt;
        QList<DeepLLanguage> languages;
    };

    // Loads the first list. `shippedListPath` empty: no shipped list.
    LanguageCatalog(LanguageListing& lister, QString cachePath, QString shippedListPath,
                    QLocale locale, WallClock now = &QDateTime::currentDateTimeUtc,
                    QObject* parent = nullptr);

    // The current list, in the order read or fetched.
    const QList<DeepLLanguage>& languages() const { return m_languages; }
    // The last finished refresh failed, for another reason than a missing key or a cancellation.
    bool refreshFailed() const { return m_refreshFailed; }
    bool isRefreshing() const { return m_isRefreshing; }
    // When the current list came from DeepL; absent for the shipped and built-in lists.
    const std::optional<QDateTime>& fetchedAt() const { return m_fetchedAt; }

    // The languages usable as source (as target), sorted by display name; computed on each call.
    QList<DeepLLanguage> sourceLanguages() const;
    QList<DeepLLanguage> targetLanguages() const;
    // Stable sort by display name under the catalog locale's collation.
    QList<DeepLLanguage> sortedByDisplayName(const QList<DeepLLanguage>& languages) const;

    // Fetches a fresh list. Returns at once when a refresh is running. Never fails: a failure keeps
    // the list and sets refreshFailed; a cancellation through `token` changes nothing.
    QCoro::Task<> refresh(CancellationToken token = {});
    // Refreshes when no list was fetched yet or the last fetch is more than seven days old.
    QCoro::Task<> refreshIfStale(CancellationToken token = {});

    // Writes the current list and fetchedAt to the cache file (nothing without fetchedAt).
    void saveCache();
    // The cache file's record, or nullopt. A file that exists but does not decode, holds no
    // language, is dated outside the years 1 to 9999 or is larger than 1 MiB is logged and
    // deleted.
    static std::optional<Cache> loadCache(const QString& path);

    // The user's cache folder, "merivault.Vernel/deepl-languages.json" in it.
    static QString defaultCacheFilePath();
    // The shipped list compiled into the program's resources.
    static QString shippedListResourcePath();
    static const QList<DeepLLanguage>& fallbackLanguages();

signals:
    void languagesChanged();
    void refreshFailedChanged();
    void isRefreshingChanged();

private:
    void setLanguages(const QList<DeepLLanguage>& languages);
    void setRefreshFailed(bool failed);
    void setIsRefreshing(bool refreshing);

    LanguageListing& m_lister;
    QString m_cachePath;
    QLocale m_locale;
    WallClock m_now;
    QList<DeepLLanguage> m_languages;
    std::optional<QDateTime> m_fetchedAt;
    bool m_refreshFailed = false;
    bool m_isRefreshing = false;
};
