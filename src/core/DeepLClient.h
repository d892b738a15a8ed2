#pragma once

#include "APIKeyStore.h"
#include "APIKeyVerifying.h"
#include "Clock.h"
#include "DeepLLanguagesResponse.h"
#include "LanguageListing.h"
#include "TranslationService.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The program's only network client: translates, lists the languages and fetches the usage of a
// key over the DeepL API. Holds no state between calls; every call runs on the main thread while
// Qt performs the transfer. One instance serves as translator, language lister and key verifier.
class DeepLClient final : public TranslationService,
                          public LanguageListing,
                          public APIKeyVerifying {
public:
    // Gives the current key, or nothing; asked once at the start of every translate and
    // languages call, so a newly saved or deleted key takes effect at the next call.
    using KeyProvider = std::function<std::optional<QString>()>;

    // The two base URLs, without a path of their own (a gateway's path prefix is kept).
    struct Endpoints {
        QUrl freeTier;
        QUrl paidTier;

        // DeepL's own free-tier and paid-tier hosts.
        static Endpoints standard();
        // The standard hosts, or the address in VERNEL_DEEPL_URL in place of both when it is
        // acceptable; a refused address is logged and the standard hosts are kept.
        static Endpoints fromEnvironment();
        // HTTPS anywhere, plain HTTP only on a loopback host; no credentials, query or fragment.
        static bool isAcceptableOverride(const QUrl& url);
    };

    // The answer to one request, whatever its status.
    struct HttpAnswer {
        int status = 0;
        QByteArray body;
        std::optional<QByteArray> retryAfter;
        std::optional<QByteArray> traceID;
    };

    struct PreparedRequest {
        QNetworkRequest request;
        QByteArray body;
    };

    static constexpr std::chrono::milliseconds requestTimeout{8000};
    static constexpr std::chrono::milliseconds resourceTimeout{12000};
    static constexpr std::chrono::milliseconds builtRequestTimeout{60000};
    static constexpr std::chrono::milliseconds translationDeadline{12000};
    static constexpr int maxAttempts = 3;
    static constexpr qsizetype maxTextBytes = 102400;
    // The largest answers taken, each far past what DeepL sends. A translation twice as long as
    // its text, in a script of longer characters, with every character escaped in the JSON (six
    // bytes, twelve past the BMP), stays within 16 bytes per byte of text; 64 KiB more cover any
    // short text's answer, so the largest text allows some 1.7 MB. The language list is some
    // 30 KB, a usage answer some 60 bytes.
    static constexpr qint64 translateBodyBytesPerTextByte = 16;
    static constexpr qint64 translateBodyBaseBytes = 64 * 1024;
    static constexpr qint64 maxLanguagesBodyBytes = 1024 * 1024;
    static constexpr qint64 maxUsageBodyBytes = 64 * 1024;

    DeepLClient(QNetworkAccessManager& session, KeyProvider apiKeyProvider, Clock& clock,
                Endpoints endpoints = Endpoints::fromEnvironment());

    // A session for DeepL: no cookies, no cache, no stored credentials, redirects never
    // followed, TLS peers verified.
    static std::unique_ptr<QNetworkAccessManager> makeSession();
    // Reads `store` on each call; nothing when no key is stored or the read fails.
    static KeyProvider keyProvider(APIKeyStore& store);

    static QString userAgent();
    // A key (already trimmed) that ends with ":fx", case-sensitively, is a free-tier key.
    static bool isFreeTierKey(const QString& key);
    QUrl endpointURL(const QString& path, const QString& apiKey) const;
    // The translate request and its JSON body; badRequest when the body cannot be encoded (a
    // string that is not valid UTF-16).
    Result<PreparedRequest, TranslationError>
    makeTranslateRequest(const QString& text, const TranslationOptions& options,
                         const QString& apiKey) const;
    // The wait before the next attempt: a usable "Retry-After" in whole seconds, else the
    // exponential back-off with a little jitter.
    static std::chrono::milliseconds retryDelay(int attempt,
                                                const std::optional<QByteArray>& retryAfter);
    static TranslationError translationError(int status, bool hasInstructions);
    static QList<DeepLLanguage> languages(const DeepLLanguagesResponse& response);

    // Bounded by a twelve-second deadline on the clock, at most three attempts; retries only
    // 429, 500, 503, 504 and 529. An empty translation of a non-empty text is unexpectedResponse.
    QCoro::Task<Result<Translation, TranslationError>>
    translate(QString text, TranslationOptions options) override;
    QCoro::Task<CancellableResult<QList<DeepLLanguage>>>
    fetchLanguages(CancellationToken token = {}) override;
    QCoro::Task<CancellableResult<DeepLUsage>> fetchUsage(QString key,
                                                          CancellationToken token = {}) override;

private:
    struct Limits {
        // The longest wait for data, and the longest whole transfer.
        std::chrono::milliseconds idle;
        std::chrono::milliseconds total;
        // The largest body taken; a longer one is unexpectedResponse, read no further.
        qint64 bodyBytes;
    };

    // The trimmed key, or missingAPIKey when there is none; invalidAPIKey when it holds a
    // character outside printable ASCII, which must never reach a header.
    static Result<QString, TranslationError> usableKey(const std::optional<QString>& key);
    QNetworkRequest makeRequest(const QUrl& url, const QString& apiKey) const;
    // A GET for a null body, else a POST of it. Nothing when `token` is cancelled first.
    // The body of a 200 answer to a GET of `url`; an empty result when cancelled.
    QCoro::Task<CancellableResult<QByteArray>> get(QUrl url, QString key, qint64 maxBodyBytes,
                                                   CancellationToken token);
    QCoro::Task<CancellableResult<HttpAnswer>> send(QNetworkRequest request, QByteArray body,
                                                    Limits limits, CancellationToken token);

    QNetworkAccessManager& m_session;
    KeyProvider m_apiKeyProvider;
    Clock& m_clock;
    Endpoints m_endpoints;
};
