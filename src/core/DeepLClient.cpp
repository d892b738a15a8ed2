/*
 * Talks to DeepL over HTTP for translations, the language list and a key's usage. The public calls
 * check the key with usableKey, let endpointURL choose the server by the key's suffix, and go
 * through send, which turns transport trouble into a TranslationError but hands back an HTTP
 * status as an answer. translate retries some statuses under one overall deadline; the two fetches
 * share get, which sends once and can be cancelled. The session and the clock are used by
 * reference and must outlive the calls in progress.
 */
#include "DeepLClient.h"

#include "DeepLTranslateRequest.h"
#include "DeepLTranslateResponse.h"
#include "Identity.h"
#include "Logging.h"
#include "StrictJson.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <limits>

using namespace std::chrono_literals;

namespace {

// Keeps no cookie, whatever a server sends.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Deletion waits for the event loop, because a reply may be released while one of its own signals
// is still being delivered.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

const QString freeTierSuffix = QStringLiteral(":fx");
constexpr qint64 readAheadBytes = 64 * 1024;

// Other statuses, 502 and 456 among them, end the translation at the first answer.
bool isRetriedStatus(int status) {
    return status == 429 || status == 500 || status == 503 || status == 504 || status == 529;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Keeps line breaks and other control characters out of the Authorization header, and lets
// makeRequest convert the key to Latin-1 without loss. An empty text passes, so usableKey tests
// for blank first.
bool isPrintableASCII(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

// The errors Qt sets on a reply because of its HTTP status (400 is "invalid operation", 407
// "proxy authentication"); the status is then the answer.
bool reportsHTTPStatus(QNetworkReply::NetworkError error) {
    // The two errors named here lie outside the content and server ranges tested below, so they
    // have to be listed one by one.
    return error == QNetworkReply::NoError ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           error == QNetworkReply::ProxyAuthenticationRequiredError ||
           (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

TranslationError transportError(QNetworkReply::NetworkError error) {
    // Must come first: Qt numbers TimeoutError below ContentAccessDenied too, so the next test
    // would report a timeout as a missing connection. NoError also falls under that test, for a
    // reply that ended without a status.
    if (error == QNetworkReply::TimeoutError)
        return TranslationError::Kind::timedOut;
    if (error < QNetworkReply::ContentAccessDenied)
        return TranslationError::Kind::noConnection;
    return TranslationError::Kind::unexpectedResponse;
}

std::optional<QByteArray> header(const QNetworkReply& reply, const QByteArray& name) {
    if (!reply.hasRawHeader(name))
        return std::nullopt;
    return reply.rawHeader(name);
}

// A decimal integer with an optional sign and nothing else, within 64 bits.
std::optional<qint64> strictInteger(const QByteArray& text) {
    const qsizetype digitsFrom = (text.startsWith('+') || text.startsWith('-')) ? 1 : 0;
    // True for an empty text (0 == 0) and for a lone sign (1 == 1).
    if (text.size() == digitsFrom)
        return std::nullopt;
    // Refuses what is not a plain integer, such as "1.5" or the date form of Retry-After.
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits alone can still exceed 64 bits; the conversion reports that through ok.
    if (!ok)
        return std::nullopt;
    return value;
}

QString translationLogText(const DeepLClient::HttpAnswer& answer) {
    return QStringLiteral("DeepL a répondu %1 (trace %2)")
        .arg(answer.status)
        .arg(answer.traceID ? QString::fromLatin1(*answer.traceID) : QStringLiteral("-"));
}

} // namespace

DeepLClient::Endpoints DeepLClient::Endpoints::standard() {
    static const Endpoints endpoints{QUrl(QStringLiteral("https://api-free.deepl.com")),
                                     QUrl(QStringLiteral("https://api.deepl.com"))};
    return endpoints;
}

DeepLClient::Endpoints DeepLClient::Endpoints::fromEnvironment() {
    const QString configured = qEnvironmentVariable("VERNEL_DEEPL_URL");
    if (configured.isEmpty())
        return standard();
    // Strict mode leaves a malformed address invalid instead of repairing it, and
    // isAcceptableOverride then refuses it.
    const QUrl url(configured, QUrl::StrictMode);
    if (!isAcceptableOverride(url)) {
        qCWarning(lcDeepL) << "VERNEL_DEEPL_URL refusée (https, ou http vers l'hôte local "
                              "seulement) : les serveurs de DeepL sont utilisés";
        return standard();
    }
    // Both tiers get the same address, so the key's suffix no longer changes the server.
    return {url, url};
}

bool DeepLClient::Endpoints::isAcceptableOverride(const QUrl& url) {
    // endpointURL replaces nothing but the path, so a query or fragment accepted here would be
    // carried into the request addresses.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return false;
    if (url.scheme() == QLatin1StringView("https"))
        return true;
    // Plain http is limited to this machine, as the key travels in a header of the request.
    return url.scheme() == QLatin1StringView("http") && isLoopbackHost(url.host());
}

DeepLClient::DeepLClient(QNetworkAccessManager& session, KeyProvider apiKeyProvider, Clock& clock,
                         Endpoints endpoints)
    : m_session(session)
    , m_apiKeyProvider(std::move(apiKeyProvider))
    , m_clock(clock)
    , m_endpoints(std::move(endpoints)) {}

std::unique_ptr<QNetworkAccessManager> DeepLClient::makeSession() {
    auto session = std::make_unique<QNetworkAccessManager>();
    // The session takes ownership of the jar.
    session->setCookieJar(new NoCookieJar(session.get()));
    // A redirect comes back as its own status instead of being followed, so the key is not sent on
    // to another address; translationError then makes a 302 an unexpectedResponse.
    session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return session;
}

DeepLClient::KeyProvider DeepLClient::keyProvider(APIKeyStore& store) {
    // The returned function holds a reference, so the store must outlive it.
    return [&store]() -> std::optional<QString> {
        auto key = store.read();
        // A failing read looks like an absent key to the caller: usableKey reports missingAPIKey
        // for both.
        if (!key)
            return std::nullopt;
        return *key;
    };
}

QString DeepLClient::userAgent() {
    return QStringLiteral("Vernel/") + Identity::shortVersion();
}

bool DeepLClient::isFreeTierKey(const QString& key) {
    return key.endsWith(freeTierSuffix);
}

QUrl DeepLClient::endpointURL(const QString& path, const QString& apiKey) const {
    QUrl url = isFreeTierKey(apiKey) ? m_endpoints.freeTier : m_endpoints.paidTier;
    QString fullPath = url.path();
    // Joins with exactly one slash, provided `path` has none in front: a bare host gives
    // /v2/usage, and a base path of /proxy gives /proxy/v2/usage.
    if (!fullPath.endsWith(QLatin1Char('/')))
        fullPath += QLatin1Char('/');
    url.setPath(fullPath + path);
    return url;
}

QNetworkRequest DeepLClient::makeRequest(const QUrl& url, const QString& apiKey) const {
    QNetworkRequest request(url);
    // Expects a key that has passed usableKey.
    request.setRawHeader("Authorization", "DeepL-Auth-Key " + apiKey.toLatin1());
    request.setRawHeader("User-Agent", userAgent().toUtf8());
    // Answers are neither taken from a cache nor kept in one, and cookies and remembered
    // credentials stay out: the header set above is what identifies the caller.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

Result<DeepLClient::PreparedRequest, TranslationError>
DeepLClient::makeTranslateRequest(const QString& text, const TranslationOptions& options,
                                  const QString& apiKey) const {
    DeepLTranslateRequest body;
    body.text = QStringList{text};
    // With automatic detection sourceLang stays unset.
    if (!options.source.isAutomatic())
        body.sourceLang = options.source.code().toUpper();
    body.targetLang = options.targetLanguageCode.toUpper();
    body.preserveFormatting = true;
    if (!options.customInstructions.isEmpty())
        body.customInstructions = options.customInstructions;

    QStringList strings = options.customInstructions;
    strings << text << options.source.code() << options.targetLanguageCode;
    // Half of a surrogate pair on its own has no UTF-8 form and would be altered on conversion, so
    // the request is refused before anything is sent.
    if (!std::all_of(strings.cbegin(), strings.cend(),
                     [](const QString& s) { return s.isValidUtf16(); }))
        return fail(TranslationError(TranslationError::Kind::badRequest));

    QNetworkRequest request =
        makeRequest(endpointURL(QStringLiteral("v2/translate"), apiKey), apiKey);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return PreparedRequest{request, body.encode()};
}

std::chrono::milliseconds DeepLClient::retryDelay(int attempt,
                                                  const std::optional<QByteArray>& retryAfter) {
    if (retryAfter) {
        // A Retry-After of "5" gives 5000 ms and "0" no wait; a negative number, a date or other
        // text falls through to the back-off.
        if (const auto seconds = strictInteger(*retryAfter); seconds && *seconds >= 0) {
            // Converting seconds to milliseconds multiplies by 1000, which would overflow above
            // this bound.
            constexpr qint64 longest = std::numeric_limits<qint64>::max() / 1000;
            return std::chrono::seconds(std::min(*seconds, longest));
        }
    }
    // Doubles with each attempt: 500 ms for attempt 0, 1000 ms for 1, 2000 ms for 2, plus 0 to 100
    // ms at random. The clamp keeps the shift within an int.
    const auto backOff = 500ms * (1 << std::clamp(attempt, 0, 16));
    return backOff + std::chrono::milliseconds(QRandomGenerator::global()->bounded(101));
}

TranslationError DeepLClient::translationError(int status, bool hasInstructions) {
    using Kind = TranslationError::Kind;
    switch (status) {
    case 400:
        // The same status has two readings: instructions, when there were some, are held to be the
        // reason for the refusal.
        return hasInstructions ? Kind::instructionsRejected : Kind::badRequest;
    case 401:
    case 403:
        return Kind::invalidAPIKey;
    case 413:
        return Kind::textTooLong;
    case 429:
    case 529:
        return Kind::rateLimited;
    case 456:
        return Kind::quotaExceeded;
    default:
        // Keeps the status for 5xx answers other than 529, which is taken above; a 302 or a 404
        // ends as unexpectedResponse.
        if (status >= 500 && status <= 599)
            return TranslationError::serverUnavailable(status);
        return Kind::unexpectedResponse;
    }
}

QList<DeepLLanguage> DeepLClient::languages(const DeepLLanguagesResponse& response) {
    return response.offeredLanguages();
}

Result<QString, TranslationError> DeepLClient::usableKey(const std::optional<QString>& key) {
    // Trimming lets a key pasted with spaces or a line break around it pass. No key and a blank
    // key are treated alike.
    const QString trimmed = key ? key->trimmed() : QString();
    if (trimmed.isEmpty())
        return fail(TranslationError(TranslationError::Kind::missingAPIKey));
    // Such a key is reported like one that DeepL refuses, but without a request.
    if (!isPrintableASCII(trimmed))
        return fail(TranslationError(TranslationError::Kind::invalidAPIKey));
    return trimmed;
}

QCoro::Task<CancellableResult<DeepLClient::HttpAnswer>> DeepLClient::send(QNetworkRequest request,
                                                                          QByteArray body,
                                                                          Limits limits,
                                                                          CancellationToken token) {
    // An empty result means that the caller cancelled; other failures come back as an error inside
    // it.
    if (token.isCancelled())
        co_return std::nullopt;
    // A null body means GET. An empty body that is not null would be posted, so isNull must not
    // become isEmpty.
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        body.isNull() ? m_session.get(request) : m_session.post(request, body));

    // The connections below capture this frame: they end with it, even if the reply, which goes
    // later, still has signals to send (its network thread posts them) once the wait is over.
    QObject frame;
    bool timedOut = false;
    bool cancelled = false;
    bool tooLarge = false;
    const auto giveUp = [&reply](bool& reason) {
        // Set before abort, which emits finished before it returns: the code after the wait reads
        // these flags to learn why the reply ended.
        reason = true;
        reply->abort();
    };
    auto* idleTimer = new QTimer(&frame);
    auto* totalTimer = new QTimer(&frame);
    for (auto* timer : {idleTimer, totalTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, &frame, [&] { giveUp(timedOut); });
    }
    // Restarts the idle countdown on any sign of life in either direction. totalTimer is not
    // restarted, so an answer that trickles in still ends.
    const auto dataArrived = [idleTimer] { idleTimer->start(); };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, idleTimer, dataArrived);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, idleTimer, dataArrived);
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, idleTimer, dataArrived);
    // The body is taken as it arrives, and Qt reads no further from the network than a small
    // buffer ahead of us, so a body past the bound is given up before it is held whole.
    QByteArray answerBody;
    reply->setReadBufferSize(readAheadBytes);
    const auto takeBody = [&reply, &giveUp, &tooLarge, &answerBody, bound = limits.bodyBytes] {
        answerBody += reply->readAll();
        // A length announced in the headers can end the reply before its body arrives. Without
        // that header the bytes received decide; a body of exactly the bound is accepted.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (answerBody.size() > bound || (announced.isValid() && announced.toLongLong() > bound))
            giveUp(tooLarge);
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &frame, takeBody);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &frame, takeBody);
    idleTimer->setInterval(std::max(limits.idle, 0ms));
    idleTimer->start();
    totalTimer->start(std::max(limits.total, 0ms));
    // Runs when the caller cancels during the wait; abort then ends the reply and so the wait
    // below.
    const int cancelCallback = token.onCancel([&] { giveUp(cancelled); });

    co_await reply.get();

    // The callback refers to locals of this frame, while the token's state may live on, so it must
    // go before the return. After a cancellation the list is already empty and this does nothing.
    token.removeCallback(cancelCallback);
    idleTimer->stop();
    totalTimer->stop();
    // Tested first, so a cancellation wins over a timeout or an oversized body.
    if (cancelled)
        co_return std::nullopt;
    // Picks up bytes not yet read when the reply finished. This can set tooLarge, which is
    // therefore tested afterwards.
    if (!tooLarge && !timedOut)
        takeBody();
    if (tooLarge) {
        qCWarning(lcDeepL).noquote()
            << QStringLiteral("Réponse de DeepL de plus de %1 octets refusée")
                   .arg(limits.bodyBytes);
        co_return fail(TranslationError(TranslationError::Kind::unexpectedResponse));
    }
    if (timedOut)
        co_return fail(TranslationError(TranslationError::Kind::timedOut));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status there was no HTTP answer. A status alone is not enough either: a 200 whose
    // connection broke off in mid-body must not pass as complete.
    if (!status.isValid() || !reportsHTTPStatus(reply->error()))
        co_return fail(transportError(reply->error()));
    co_return HttpAnswer{status.toInt(), std::move(answerBody), header(*reply, "Retry-After"),
                         header(*reply, "X-Trace-ID")};
}

QCoro::Task<Result<Translation, TranslationError>>
DeepLClient::translate(QString text, TranslationOptions options) {
    const auto key = usableKey(m_apiKeyProvider());
    if (!key)
        co_return fail(key.error());
    // The limit counts UTF-8 bytes, not characters: "é" counts as 2.
    const qsizetype textBytes = text.toUtf8().size();
    if (textBytes > maxTextBytes)
        co_return fail(TranslationError(TranslationError::Kind::textTooLong));
    // The bound on the answer grows with the text, since a longer text has a longer translation.
    const qint64 maxBodyBytes = translateBodyBaseBytes + translateBodyBytesPerTextByte * textBytes;
    // Fixed once, before the first attempt, so that all attempts and the waits between them share
    // it.
    const Clock::TimePoint deadline = m_clock.now() + translationDeadline;
    const auto prepared = makeTranslateRequest(text, options, *key);
    if (!prepared)
        co_return fail(prepared.error());
    const bool hasInstructions = !options.customInstructions.isEmpty();

    for (int attempt = 0;; ++attempt) {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_clock.now());
        if (remaining <= 0ms)
            co_return fail(TranslationError(TranslationError::Kind::timedOut));
        // Both limits are capped by the time left, so a late attempt cannot run past the deadline.
        const Limits limits{std::min(remaining, requestTimeout),
                            std::min(remaining, resourceTimeout), maxBodyBytes};
        auto sent = co_await send(prepared->request, prepared->body, limits, {});
        // The token passed above has no source that could cancel it; the test keeps the
        // dereference below valid.
        if (!sent)
            co_return fail(TranslationError(TranslationError::Kind::timedOut));
        if (!*sent)
            co_return fail(sent->error());
        const HttpAnswer& answer = sent->value();

        if (answer.status == 200) {
            const auto response = DeepLTranslateResponse::decode(answer.body);
            if (!response || response->translations.isEmpty())
                co_return fail(TranslationError(TranslationError::Kind::unexpectedResponse));
            const auto& first = response->translations.first();
            // An empty answer would replace the user's selection with nothing.
            if (first.text.isEmpty() && !text.isEmpty())
                co_return fail(TranslationError(TranslationError::Kind::unexpectedResponse));
            co_return Translation{first.text, first.detectedSourceLanguage};
        }

        qCCritical(lcDeepL).noquote() << translationLogText(answer);
        if (answer.status == 400 && hasInstructions) {
            // The service's words about the instruction may quote the user's own text.
            const auto errorBody = StrictJson::parseObject(answer.body);
            if (errorBody && StrictJson::string(*errorBody, QLatin1StringView("message")))
                qCCritical(lcDeepL) << "Requête avec instructions refusée : <private>";
            co_return fail(TranslationError(TranslationError::Kind::instructionsRejected));
        }
        // The last attempt does not wait, as no other would follow.
        if (isRetriedStatus(answer.status) && attempt < maxAttempts - 1) {
            const auto wait = retryDelay(attempt, answer.retryAfter);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_clock.now());
            // When the wait would not fit, the answer's own error is given at once: a 429 asking
            // for 5 s with 2 s left ends as rateLimited, not timedOut.
            if (wait < left) {
                if (!co_await m_clock.sleep(wait))
                    co_return fail(TranslationError(TranslationError::Kind::timedOut));
                continue;
            }
            // No retried status is a 400, so the instructions make no difference here.
            co_return fail(translationError(answer.status, false));
        }
        co_return fail(translationError(answer.status, hasInstructions));
    }
}

QCoro::Task<CancellableResult<QByteArray>>
DeepLClient::get(QUrl url, QString key, qint64 maxBodyBytes, CancellationToken token) {
    // The empty body makes send issue a GET.
    auto sent =
        co_await send(makeRequest(url, key), {},
                      {builtRequestTimeout, resourceTimeout, maxBodyBytes}, std::move(token));
    if (!sent)
        co_return std::nullopt;
    if (!*sent)
        co_return fail(sent->error());
    const HttpAnswer& answer = sent->value();
    // These requests carry no instructions, so a 400 is a badRequest.
    if (answer.status != 200)
        co_return fail(translationError(answer.status, false));
    co_return answer.body;
}

QCoro::Task<CancellableResult<QList<DeepLLanguage>>>
DeepLClient::fetchLanguages(CancellationToken token) {
    const auto key = usableKey(m_apiKeyProvider());
    if (!key)
        co_return fail(key.error());
    QUrl url = endpointURL(QStringLiteral("v3/languages"), *key);
    // Set after endpointURL, which extends the path alone.
    url.setQuery(QStringLiteral("resource=translate_text"));
    const auto body = co_await get(url, *key, maxLanguagesBodyBytes, std::move(token));
    // The outer test is for cancellation, the inner one for failure; both must pass before the
    // body is read.
    if (!body)
        co_return std::nullopt;
    if (!*body)
        co_return fail(body->error());
    const auto response = DeepLLanguagesResponse::decode(body->value());
    if (!response)
        co_return fail(TranslationError(TranslationError::Kind::unexpectedResponse));
    co_return languages(*response);
}

QCoro::Task<CancellableResult<DeepLUsage>> DeepLClient::fetchUsage(QString key,
                                                                   CancellationToken token) {
    // Checks the caller's key, not the provider's, so a key can be proved before it is stored. A
    // blank one ends as missingAPIKey without a request.
    const auto usable = usableKey(key);
    if (!usable)
        co_return fail(usable.error());
    const QUrl url = endpointURL(QStringLiteral("v2/usage"), *usable);
    const auto body = co_await get(url, *usable, maxUsageBodyBytes, std::move(token));
    if (!body)
        co_return std::nullopt;
    // Passes on the errors that APIKeySetup tells apart: a 403 arrives as invalidAPIKey, a 456 as
    // quotaExceeded.
    if (!*body)
        co_return fail(body->error());
    const auto usage = DeepLUsage::decode(body->value());
    if (!usage)
        co_return fail(TranslationError(TranslationError::Kind::unexpectedResponse));
    co_return *usage;
}
