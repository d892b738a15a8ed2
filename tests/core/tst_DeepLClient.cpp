/*
 * Exercises DeepLClient over real HTTP against a local fake server that plays back scripted
 * replies and records each request. Network traffic runs in real time, while waits between
 * attempts sleep on a FakeClock that run() moves forward, so retry rules can be checked to the
 * millisecond without waiting. Most tests queue replies, make one call and compare the error's
 * name, the number of requests and the sleeps asked for. A server, clock, session, key and client
 * are built anew for each data row.
 */
#include "DeepLClient.h"
#include "FakeClock.h"
#include "FakeDeepLServer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using Kind = TranslationError::Kind;
using Reply = FakeDeepLServer::Reply;

Q_DECLARE_METATYPE(TranslationError)
Q_DECLARE_METATYPE(FakeDeepLServer::Reply)
Q_DECLARE_METATYPE(TranslationOptions)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Inclusive bounds of one wait between attempts, in milliseconds.
using WaitRange = std::pair<int, int>;

// Bridges a coroutine to plain code: `*out` is filled when the task ends. The frame owns `task`,
// so the caller has only this one object to keep alive.
template<typename T> QCoro::Task<> collect(QCoro::Task<T> task, std::optional<T>* out) {
    out->emplace(co_await std::move(task));
}

// Runs `task` on the event loop; whenever it sleeps on the fake clock, the clock moves to the end
// of that sleep, so waits cost no real time.
template<typename T> T run(QCoro::Task<T> task, FakeClock& clock) {
    // For calls that can be cancelled T is itself an optional. A cancelled call then fills this
    // outer optional with an empty inner one, and the loop still ends.
    std::optional<T> result;
    auto collector = collect(std::move(task), &result);
    // A limit in real time, independent of the fake clock, so a call that hangs stops the program
    // instead of blocking it for good.
    QDeadlineTimer deadline(30s);
    while (!result && !deadline.hasExpired()) {
        // The newest request is the sleep now pending, as a call sleeps only between attempts, one
        // at a time. When nothing sleeps, the call waits for the network, which needs the real
        // event loop.
        if (clock.pendingSleepers() > 0)
            clock.advance(clock.requestedSleeps().back());
        else
            QTest::qWait(1);
    }
    // There is no T to return here, so the process aborts.
    if (!result)
        qFatal("the call did not finish");
    return std::move(*result);
}

Reply reply(int status, QList<std::pair<QByteArray, QByteArray>> headers = {},
            QByteArray body = {}) {
    Reply scripted;
    scripted.status = status;
    scripted.headers = std::move(headers);
    scripted.body = std::move(body);
    return scripted;
}

Reply retryAfter(int status, const QByteArray& value) {
    return reply(status, {{"Retry-After", value}});
}

// Adds the status to serverUnavailable alone, as in "serverUnavailable503", because that one error
// covers several statuses which the tests must tell apart.
QString describe(const TranslationError& error) {
    return error.caseName() + (error.kind() == Kind::serverUnavailable
                                   ? QString::number(error.statusCode())
                                   : QString());
}

// Log lines of the DeepL category written while it lives.
class LogCapture {
public:
    // Starts from an empty list, as the lines are shared by all instances and outlast each of
    // them. Instances must therefore not overlap if each is to see only its own lines.
    LogCapture() {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Static because qInstallMessageHandler takes a plain function pointer, through which no
    // object can be reached.
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    // Replaces the previous handler completely: messages of other categories are dropped and
    // nothing is passed on while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (QByteArray(context.category).startsWith("merivault.Vernel"))
            lines().append(message);
    }
    QtMessageHandler m_previous;
};

} // namespace

class TestDeepLClient : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void endpoint_followsKeySuffix_data();
    void endpoint_followsKeySuffix();
    void translateRequest_wireForm_data();
    void translateRequest_wireForm();
    void keyChecks_beforeAnyRequest_data();
    void keyChecks_beforeAnyRequest();
    void textLimit_countsUTF8Bytes_data();
    void textLimit_countsUTF8Bytes();
    void translate_retriesAndStatusMap_data();
    void translate_retriesAndStatusMap();
    void translate_successBodies_data();
    void translate_successBodies();
    void translate_stallEndsAtDeadline();
    void bodies_pastTheirBound_areRefusedUnread_data();
    void bodies_pastTheirBound_areRefusedUnread();
    void transportFailures_areNotRetried_data();
    void transportFailures_areNotRetried();
    void translate_logsStatusAndTraceButNeverTheRefusal();
    void session_keepsNoCookieAndFollowsNoRedirect();
    void languages_fromTheService();
    void languages_failures_data();
    void languages_failures();
    void usage_usesTheGivenKey();
    void usage_failures_data();
    void usage_failures();
    void cancellation_isItsOwnOutcome();
    void endpointOverride_data();
    void endpointOverride();

private:
    // Declared in order of dependence, so that even without cleanup() the client would be
    // destroyed before the session, clock and server it works with.
    std::unique_ptr<FakeDeepLServer> m_server;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<QNetworkAccessManager> m_session;
    std::optional<QString> m_key;
    std::unique_ptr<DeepLClient> m_client;

    // Gives a plain Result, whereas fetchLanguages() and fetchUsage() give an optional one that is
    // empty after a cancellation. That is why their results are tested in two steps elsewhere.
    Result<Translation, TranslationError> translate(const QString& text,
                                                    const TranslationOptions& options = {
                                                        SourceLanguage::automatic(), "en-GB", {}}) {
        return run(m_client->translate(text, options), *m_clock);
    }
    // Parses the body so that key order and white space do not matter in comparisons. At least one
    // request must have arrived, since last() on an empty list is not allowed.
    QJsonObject lastBody() const {
        return QJsonDocument::fromJson(m_server->requests().last().body).object();
    }
};

// QtTest calls this before each test function and again for each of its data rows, so scripted
// replies, recorded requests and sleeps never leak from one row to the next.
void TestDeepLClient::init() {
    m_server = std::make_unique<FakeDeepLServer>();
    m_clock = std::make_unique<FakeClock>();
    m_session = DeepLClient::makeSession();
    m_key = QStringLiteral("secret-key");
    // The key is looked up through the member at the time of a call, so a test may change m_key
    // after this and the same client sees it. Different prefixes let one server show which tier
    // was chosen.
    m_client = std::make_unique<DeepLClient>(
        *m_session, [this] { return m_key; }, *m_clock,
        DeepLClient::Endpoints{m_server->baseURL("/free"), m_server->baseURL("/paid")});
}

void TestDeepLClient::cleanup() {
    // The client goes first because it uses the session, and the session before the server it may
    // still be connected to. The clock can stay: init() replaces it when no client is left.
    m_client.reset();
    m_session.reset();
    m_server.reset();
}

void TestDeepLClient::endpoint_followsKeySuffix_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("authorization");

    QTest::newRow("free-tier key")
        << "abc:fx" << QByteArray("/free/") << QByteArray("DeepL-Auth-Key abc:fx");
    QTest::newRow("suffix in capitals is paid")
        << "abc:FX" << QByteArray("/paid/") << QByteArray("DeepL-Auth-Key abc:FX");
    QTest::newRow("plain key is paid")
        << "abc" << QByteArray("/paid/") << QByteArray("DeepL-Auth-Key abc");
    // Trimming has to come before the suffix test: with the newline still attached, this key would
    // not end in ":fx" and would go to the paid endpoint.
    QTest::newRow("trimmed before choosing")
        << " \tabc:fx\n"
        << QByteArray("/free/") << QByteArray("DeepL-Auth-Key abc:fx");
}

void TestDeepLClient::endpoint_followsKeySuffix() {
    QFETCH(QString, key);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, authorization);
    m_key = key;

    QVERIFY(translate("Hallo"));
    QVERIFY(run(m_client->fetchLanguages(), *m_clock)->hasValue());
    // The usage call takes its key as given, whatever the stored one is.
    m_key = QStringLiteral("stored-paid-key");
    QVERIFY(run(m_client->fetchUsage(key), *m_clock)->hasValue());

    const auto& requests = m_server->requests();
    // Exactly one request per call, in call order, which the indexed checks below rely on.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].target, prefix + "v2/translate");
    QCOMPARE(requests[1].target, prefix + "v3/languages?resource=translate_text");
    QCOMPARE(requests[2].target, prefix + "v2/usage");
    for (const auto& request : requests) {
        // Header names are looked up in lower case, the form in which the fake server keeps them.
        QCOMPARE(request.headers.value("authorization"), authorization);
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Vernel/1.0"));
    }
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(requests[1].method, QByteArray("GET"));
    QVERIFY(!requests[1].headers.contains("content-type"));
}

void TestDeepLClient::translateRequest_wireForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TranslationOptions>("options");
    QTest::addColumn<QByteArray>("expected");

    // The spaces around the text are sent as they are, the target is upper-cased, and with
    // automatic detection and no instructions the fields "source_lang" and "custom_instructions"
    // are left out altogether.
    QTest::newRow("automatic source, no instruction")
        << " Hallo Welt " << TranslationOptions{SourceLanguage::automatic(), "en-GB", {}}
        << QByteArray(
               R"({"text":[" Hallo Welt "],"target_lang":"EN-GB","preserve_formatting":true})");
    QTest::newRow("source and instructions")
        << "Hallo" << TranslationOptions{SourceLanguage::language("de"), "pt-br", {"A", "B"}}
        << QByteArray(R"({"text":["Hallo"],"source_lang":"DE","target_lang":"PT-BR",
                          "preserve_formatting":true,"custom_instructions":["A","B"]})");
    // Under Turkish rules a small "i" becomes a dotted capital, so a conversion that followed the
    // locale would turn "it" into a code other than the expected "IT".
    QTest::newRow("upper-casing ignores the user's locale")
        << "x" << TranslationOptions{SourceLanguage::language("tr"), "it", {}}
        << QByteArray(
               R"({"text":["x"],"source_lang":"TR","target_lang":"IT","preserve_formatting":true})");
}

void TestDeepLClient::translateRequest_wireForm() {
    QFETCH(QString, text);
    QFETCH(TranslationOptions, options);
    QFETCH(QByteArray, expected);
    QLocale::setDefault(QLocale(QLocale::Turkish));
    const auto result = translate(text, options);
    // Put back before the checks, because a failing QVERIFY returns at once and would leave the
    // Turkish locale to the tests that follow.
    QLocale::setDefault(QLocale::c());
    QVERIFY(result);
    QCOMPARE(lastBody(), QJsonDocument::fromJson(expected).object());
}

void TestDeepLClient::keyChecks_beforeAnyRequest_data() {
    QTest::addColumn<std::optional<QString>>("key");
    QTest::addColumn<TranslationError>("expected");

    QTest::newRow("no key") << std::optional<QString>() << TranslationError(Kind::missingAPIKey);
    // Trimmed to nothing, a blank key counts as missing and not as invalid.
    QTest::newRow("blank key") << std::optional<QString>(" \n\t ")
                               << TranslationError(Kind::missingAPIKey);
    // A line break inside the key would end the authorization header and start another one, so
    // such a key must never be put into a request.
    QTest::newRow("header injection") << std::optional<QString>("abc\r\nX-Forwarded-Host: evil")
                                      << TranslationError(Kind::invalidAPIKey);
    QTest::newRow("non-ASCII letter")
        << std::optional<QString>("clé:fx") << TranslationError(Kind::invalidAPIKey);
    // Tabs at the ends are trimmed, but one in the middle makes the key invalid.
    QTest::newRow("inner tab") << std::optional<QString>("ab\tc")
                               << TranslationError(Kind::invalidAPIKey);
}

void TestDeepLClient::keyChecks_beforeAnyRequest() {
    QFETCH(std::optional<QString>, key);
    QFETCH(TranslationError, expected);
    m_key = key;

    const auto translation = translate("Hallo");
    QVERIFY(!translation);
    QCOMPARE(describe(translation.error()), describe(expected));
    const auto languages = run(m_client->fetchLanguages(), *m_clock);
    // The outer test says that the call was not cancelled, the inner one that it failed.
    QVERIFY(languages && !*languages);
    QCOMPARE(describe(languages->error()), describe(expected));
    // fetchUsage() takes a string and not an optional, so the row without a key hands over an
    // empty one.
    const auto usage = run(m_client->fetchUsage(key.value_or(QString())), *m_clock);
    QVERIFY(usage && !*usage);
    QCOMPARE(describe(usage->error()), describe(expected));
    // None of the three calls sent anything: the key is checked before any network access.
    QCOMPARE(m_server->requests().size(), 0);
}

void TestDeepLClient::textLimit_countsUTF8Bytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasKey");
    QTest::addColumn<QString>("expected");

    QTest::newRow("exactly the limit") << QString(102400, 'a') << true << "sent";
    QTest::newRow("one byte more") << QString(102401, 'a') << true << "textTooLong";
    // The letter U+00E9 takes two bytes in UTF-8, so 51200 of them make exactly 102400 bytes and
    // pass, while 51201 make 102402 and do not. Counting characters would let both through.
    QTest::newRow("accented letters at half the count")
        << QString(51200, QChar(0xe9)) << true << "sent";
    QTest::newRow("one accented letter more")
        << QString(51201, QChar(0xe9)) << true << "textTooLong";
    // Both rules are broken here, and the missing key is the one reported.
    QTest::newRow("key checked first") << QString(102401, 'a') << false << "missingAPIKey";
}

void TestDeepLClient::textLimit_countsUTF8Bytes() {
    QFETCH(QString, text);
    QFETCH(bool, hasKey);
    QFETCH(QString, expected);
    if (!hasKey)
        m_key.reset();

    const auto result = translate(text);
    QCOMPARE(result ? QStringLiteral("sent") : result.error().caseName(), expected);
    // An overlong text is turned away before anything is sent.
    QCOMPARE(m_server->requests().size(), result ? 1 : 0);
    // At the limit the whole text must arrive, not a shortened one.
    if (result)
        QCOMPARE(lastBody().value("text").toArray().first().toString(), text);
}

void TestDeepLClient::translate_retriesAndStatusMap_data() {
    QTest::addColumn<QList<Reply>>("replies");
    QTest::addColumn<bool>("withInstructions");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QList<WaitRange>>("waits");

    const QList<WaitRange> none;
    // The wait is 500ms before the second attempt and 1000ms before the third, with up to 100ms
    // added. The added part varies, so the rows give ranges.
    const WaitRange first{500, 600};
    const WaitRange second{1000, 1100};
    // Only the 429 is scripted. Once the queue is empty the fake server answers with its normal
    // success, which is where the "then 200" comes from.
    QTest::newRow("429 with Retry-After 2, then 200")
        << QList<Reply>{retryAfter(429, "2")} << false << "ok" << 2
        << QList<WaitRange>{{2000, 2000}};
    // A wait of 30 seconds cannot fit into the twelve the call has, so it fails straight away
    // instead of sleeping first.
    QTest::newRow("429 with Retry-After past the deadline")
        << QList<Reply>{retryAfter(429, "30")} << false << "rateLimited" << 1 << none;
    QTest::newRow("429 without Retry-After, then 200")
        << QList<Reply>{reply(429)} << false << "ok" << 2 << QList<WaitRange>{first};
    // Three attempts are the maximum, so the third failure is reported after two waits.
    QTest::newRow("503 three times")
        << QList<Reply>{reply(503), reply(503), reply(503)} << false << "serverUnavailable503" << 3
        << QList<WaitRange>{first, second};
    // Status 529 is retried like the others but reported as rate limiting, not as an unavailable
    // server.
    QTest::newRow("529 three times") << QList<Reply>{reply(529), reply(529), reply(529)} << false
                                     << "rateLimited" << 3 << QList<WaitRange>{first, second};
    QTest::newRow("500 and 504 retried") << QList<Reply>{reply(500), reply(504)} << false << "ok"
                                         << 3 << QList<WaitRange>{first, second};
    // Instructions change the meaning of a 400 only; a 429 is still rateLimited with them.
    QTest::newRow("retried status with instructions stays itself")
        << QList<Reply>{reply(429), reply(429), reply(429)} << true << "rateLimited" << 3
        << QList<WaitRange>{first, second};
    // Zero is a valid value and different from a missing header: the wait is 0ms and not the usual
    // 500 to 600ms.
    QTest::newRow("Retry-After zero retries at once")
        << QList<Reply>{retryAfter(503, "0")} << false << "ok" << 2 << QList<WaitRange>{{0, 0}};
    QTest::newRow("Retry-After with plus sign") << QList<Reply>{retryAfter(503, "+3")} << false
                                                << "ok" << 2 << QList<WaitRange>{{3000, 3000}};
    // A value that is not a whole, non-negative number of seconds is treated as if the header were
    // missing. The two rows after this one do the same with a fraction and a date.
    QTest::newRow("negative Retry-After backs off")
        << QList<Reply>{retryAfter(503, "-1")} << false << "ok" << 2 << QList<WaitRange>{first};
    QTest::newRow("fractional Retry-After backs off")
        << QList<Reply>{retryAfter(503, "1.5")} << false << "ok" << 2 << QList<WaitRange>{first};
    QTest::newRow("dated Retry-After backs off")
        << QList<Reply>{retryAfter(503, "Wed, 21 Oct 2015 07:28:00 GMT")} << false << "ok" << 2
        << QList<WaitRange>{first};
    // About 10^17 seconds is 10^20 milliseconds, more than a signed 64-bit integer can hold (about
    // 9.2 x 10^18). The value must be weighed against the deadline without overflowing into a
    // short or negative wait.
    QTest::newRow("huge Retry-After fails at once")
        << QList<Reply>{retryAfter(503, "99999999999999999")} << false << "serverUnavailable503"
        << 1 << none;
    // Being a 5xx status is not enough for another attempt: 502 and 501 are reported at once,
    // unlike 500, 503, 504 and 529.
    QTest::newRow("502 not retried")
        << QList<Reply>{reply(502)} << false << "serverUnavailable502" << 1 << none;
    QTest::newRow("501 not retried")
        << QList<Reply>{reply(501)} << false << "serverUnavailable501" << 1 << none;
    // The same status means different things: with instructions sent the 400 is put down to them,
    // without any it is a plain bad request.
    QTest::newRow("400 with instructions")
        << QList<Reply>{reply(400)} << true << "instructionsRejected" << 1 << none;
    QTest::newRow("400 without instructions")
        << QList<Reply>{reply(400)} << false << "badRequest" << 1 << none;
    QTest::newRow("401") << QList<Reply>{reply(401)} << false << "invalidAPIKey" << 1 << none;
    QTest::newRow("403") << QList<Reply>{reply(403)} << false << "invalidAPIKey" << 1 << none;
    QTest::newRow("413") << QList<Reply>{reply(413)} << false << "textTooLong" << 1 << none;
    QTest::newRow("456") << QList<Reply>{reply(456)} << false << "quotaExceeded" << 1 << none;
    QTest::newRow("404") << QList<Reply>{reply(404)} << false << "unexpectedResponse" << 1 << none;
    // Success statuses other than 200 are refused too, whatever their body.
    QTest::newRow("204") << QList<Reply>{reply(204, {}, " ")} << false << "unexpectedResponse" << 1
                         << none;
    QTest::newRow("599") << QList<Reply>{reply(599)} << false << "serverUnavailable599" << 1
                         << none;
}

void TestDeepLClient::translate_retriesAndStatusMap() {
    QFETCH(QList<Reply>, replies);
    QFETCH(bool, withInstructions);
    QFETCH(QString, expected);
    QFETCH(int, requests);
    QFETCH(QList<WaitRange>, waits);
    for (const Reply& scripted : replies)
        m_server->enqueue(scripted);

    const QStringList instructions = withInstructions ? QStringList{"Be formal."} : QStringList{};
    // Time on the fake clock, so the deadline check at the end measures the waits and not the
    // speed of the machine.
    const auto start = m_clock->now();
    const auto result = translate("Hallo", {SourceLanguage::automatic(), "en", instructions});

    QCOMPARE(result ? QStringLiteral("ok") : describe(result.error()), expected);
    if (result)
        QCOMPARE(*result, (Translation{"Hello", "DE"}));
    QCOMPARE(m_server->requests().size(), requests);
    const auto& slept = m_clock->requestedSleeps();
    // The counts are compared first, as the loop below indexes the sleeps by the expected waits.
    QCOMPARE(int(slept.size()), int(waits.size()));
    for (int i = 0; i < waits.size(); ++i) {
        QVERIFY2(slept[i].count() >= waits[i].first && slept[i].count() <= waits[i].second,
                 qPrintable(QString::number(slept[i].count())));
    }
    QVERIFY(m_clock->now() - start < DeepLClient::translationDeadline);
    // Every attempt sends the very same request.
    for (const auto& request : m_server->requests())
        QCOMPARE(request.body, m_server->requests().first().body);
}

void TestDeepLClient::translate_successBodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Only the first item counts, and the detected language is passed on as received: "de" is not
    // upper-cased the way request codes are.
    QTest::newRow("first of two items")
        << QByteArray(R"({"translations":[{"text":"One","detected_source_language":"de"},
                                          {"text":"Two","detected_source_language":"FR"}]})")
        << "Eins"
        << "One/de";
    QTest::newRow("no translation") << QByteArray(R"({"translations":[]})") << "Eins"
                                    << "unexpectedResponse";
    QTest::newRow("empty translation of a text")
        << QByteArray(R"({"translations":[{"text":"","detected_source_language":"DE"}]})") << "Eins"
        << "unexpectedResponse";
    QTest::newRow("empty translation of nothing")
        << QByteArray(R"({"translations":[{"text":"","detected_source_language":"DE"}]})") << ""
        << "/DE";
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << "Eins"
                              << "unexpectedResponse";
    // The detected language is required; a translation without it is not used.
    QTest::newRow("item without detected language")
        << QByteArray(R"({"translations":[{"text":"One"}]})") << "Eins"
        << "unexpectedResponse";
}

void TestDeepLClient::translate_successBodies() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    m_server->enqueue(reply(200, {}, body));

    const auto result = translate(text);
    QCOMPARE(result ? result->text + '/' + result->detectedSourceLanguage
                    : result.error().caseName(),
             expected);
    // A 200 with an unusable body is final: the client does not ask again.
    QCOMPARE(m_server->requests().size(), 1);
}

void TestDeepLClient::translate_stallEndsAtDeadline() {
    // The first answer uses up eleven of the twelve seconds; the second attempt then gets the
    // one second left, and its body never completes.
    m_server->enqueue(retryAfter(503, "11"));
    // Status and headers arrive but the body stalls, so the time limit has to cover reading the
    // body and not only the wait for an answer.
    Reply stalled = reply(200);
    stalled.behaviour = FakeDeepLServer::Behaviour::stallBody;
    m_server->enqueue(stalled);

    QElapsedTimer elapsed;
    elapsed.start();
    const auto result = translate("Hallo");
    QVERIFY(!result);
    QCOMPARE(result.error().caseName(), "timedOut");
    QCOMPARE(m_server->requests().size(), 2);
    // This is real time. The eleven seconds passed on the fake clock and cost nothing; the last
    // second, 12 - 11, runs on a real timer, so the call takes at least about 900ms but nowhere
    // near twelve seconds.
    QVERIFY2(elapsed.elapsed() >= 900 && elapsed.elapsed() < 4000,
             qPrintable(QString::number(elapsed.elapsed())));
}

namespace {

// Built through QJsonDocument, so a text of any content is escaped properly and only its size
// matters to the tests.
QByteArray translationBody(const QByteArray& text) {
    const QJsonObject item{{"detected_source_language", "DE"}, {"text", QString::fromUtf8(text)}};
    return QJsonDocument(QJsonObject{{"translations", QJsonArray{item}}})
        .toJson(QJsonDocument::Compact);
}

// A body that begins as valid JSON and never ends. A client that read to the end before measuring
// would never get to refuse it.
Reply endless(QByteArray start) {
    Reply scripted = reply(200, {}, std::move(start));
    scripted.behaviour = FakeDeepLServer::Behaviour::endlessBody;
    return scripted;
}

} // namespace

void TestDeepLClient::bodies_pastTheirBound_areRefusedUnread_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Reply>("scripted");
    QTest::addColumn<QString>("expected");

    const QString short19 = QStringLiteral("Guten Morgen, Welt!");
    // The bound on a translation depends on the text sent: ten million bytes for 19 characters is
    // refused, while a later row allows 100000 bytes for 10000 characters.
    QTest::newRow("10 MB translation of 19 characters")
        << "translate" << short19 << reply(200, {}, translationBody(QByteArray(10'000'000, 'a')))
        << "unexpectedResponse";
    QTest::newRow("translation without end")
        << "translate" << short19 << endless(R"({"translations":[{"text":")")
        << "unexpectedResponse";
    // The status alone would call for a retry. The oversized body takes precedence, so the outcome
    // is unexpectedResponse after a single request.
    QTest::newRow("error body without end") << "translate" << short19 << [] {
        Reply scripted = endless(R"({"message":")");
        scripted.status = 503;
        return scripted;
    }() << "unexpectedResponse";
    QTest::newRow("long translation of a long text")
        << "translate" << QString(10000, u'a')
        << reply(200, {}, translationBody(QByteArray(100000, 'b'))) << "ok";
    // White space keeps the JSON valid: only the size is wrong.
    QTest::newRow("languages past 1 MiB")
        << "languages" << QString() << reply(200, {}, "[" + QByteArray(1024 * 1024, ' ') + "]")
        << "unexpectedResponse";
    QTest::newRow("languages without end")
        << "languages" << QString() << endless("[") << "unexpectedResponse";
    // Spaces before an otherwise good answer of 41 bytes take it just past 65536 bytes, so the
    // refusal cannot come from the content.
    QTest::newRow("usage past 64 KiB")
        << "usage" << QString()
        << reply(200, {},
                 QByteArray(64 * 1024, ' ') + R"({"character_count":1,"character_limit":9})")
        << "unexpectedResponse";
}

void TestDeepLClient::bodies_pastTheirBound_areRefusedUnread() {
    QFETCH(QString, call);
    QFETCH(QString, text);
    QFETCH(Reply, scripted);
    QFETCH(QString, expected);
    m_server->enqueue(scripted);

    // Collects the outcome of three calls with different result types; left empty it means success
    // and is shown as "ok".
    std::optional<TranslationError> error;
    if (call == "translate") {
        const auto result = translate(text);
        if (!result)
            error = result.error();
    } else if (call == "languages") {
        const auto result = run(m_client->fetchLanguages(), *m_clock);
        QVERIFY(result);
        if (!*result)
            error = result->error();
    } else {
        const auto result = run(m_client->fetchUsage("abc"), *m_clock);
        QVERIFY(result);
        if (!*result)
            error = result->error();
    }
    QCOMPARE(error ? describe(*error) : QStringLiteral("ok"), expected);
    // A body past its bound is never requested a second time.
    QCOMPARE(m_server->requests().size(), 1);
}

void TestDeepLClient::transportFailures_areNotRetried_data() {
    QTest::addColumn<bool>("serverRunning");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dropped connection") << true << "noConnection";
    QTest::newRow("nobody listening") << false << "noConnection";
}

void TestDeepLClient::transportFailures_areNotRetried() {
    QFETCH(bool, serverRunning);
    QFETCH(QString, expected);
    Reply dropped;
    dropped.behaviour = FakeDeepLServer::Behaviour::dropConnection;
    for (int i = 0; i < 3; ++i)
        m_server->enqueue(dropped);
    if (!serverRunning) {
        // The address is taken while the server still exists. Destroying the server then leaves a
        // port on which nobody listens, and the client is rebuilt to point there.
        const QUrl gone = m_server->baseURL();
        m_server.reset();
        m_client = std::make_unique<DeepLClient>(
            *m_session, [this] { return m_key; }, *m_clock, DeepLClient::Endpoints{gone, gone});
    }

    const auto result = translate("Hallo");
    QVERIFY(!result);
    QCOMPARE(result.error().caseName(), expected);
    // No sleep was asked for, so the client's own retry rule did not apply: it covers certain
    // statuses, not broken connections.
    QVERIFY(m_clock->requestedSleeps().empty());
    // Qt itself sends a request once more on a fresh connection when the first closes before
    // any answer (a stale kept-alive connection); the client adds no attempt of its own.
    if (m_server)
        QCOMPARE(m_server->requests().size(), 2);
    const auto usage = run(m_client->fetchUsage("abc"), *m_clock);
    QVERIFY(usage && !*usage);
    QCOMPARE(usage->error().caseName(), expected);
}

void TestDeepLClient::translate_logsStatusAndTraceButNeverTheRefusal() {
    // Installed before the first call, because only messages written during its lifetime are
    // collected.
    LogCapture capture;
    m_server->enqueue(reply(502, {{"X-Trace-ID", "trace-42"}}));
    QVERIFY(!translate("Hallo"));
    // The server's message quotes the user's own instruction, so logging it would reveal private
    // text. The expected line shows "<private>" in its place.
    m_server->enqueue(reply(400, {}, R"({"message":"Instruction 'Call me Ishmael' refused"})"));
    QVERIFY(!translate("Hallo", {SourceLanguage::automatic(), "en", {"Call me Ishmael"}}));
    // A failing usage call and a successful language call follow, and neither may add a line: the
    // list compared below is complete.
    m_server->enqueue(reply(404));
    QVERIFY(!run(m_client->fetchUsage("abc"), *m_clock)->hasValue());
    QVERIFY(run(m_client->fetchLanguages(), *m_clock)->hasValue());

    QCOMPARE(LogCapture::lines(), (QStringList{
                                      "DeepL a répondu 502 (trace trace-42)",
                                      "DeepL a répondu 400 (trace -)",
                                      "Requête avec instructions refusée : <private>",
                                  }));
}

void TestDeepLClient::session_keepsNoCookieAndFollowsNoRedirect() {
    // The reply has no body of its own, yet the call must succeed, so the fake server supplies the
    // usage answer and only the cookie header is special.
    m_server->enqueue(reply(200, {{"Set-Cookie", "session=1; Path=/"}}));
    m_server->enqueue(
        reply(302, {{"Location", m_server->baseURL("/elsewhere/v2/usage").toString().toLatin1()}}));

    QVERIFY(run(m_client->fetchUsage("abc"), *m_clock)->hasValue());
    const auto redirected = run(m_client->fetchUsage("abc"), *m_clock);
    QVERIFY(redirected && !*redirected);
    QCOMPARE(redirected->error().caseName(), "unexpectedResponse");

    // Two calls and two requests: the address in the redirect was never fetched, and the 302
    // itself became the error.
    QCOMPARE(m_server->requests().size(), 2);
    QVERIFY(!m_server->requests()[1].headers.contains("cookie"));
}

void TestDeepLClient::languages_fromTheService() {
    const auto result = run(m_client->fetchLanguages(), *m_clock);
    QVERIFY(result && *result);

    // The test needs this environment variable to name the source directory, otherwise the file
    // cannot be opened. The fake server's list is expected to match the one shipped with the
    // program.
    QFile shipped(qEnvironmentVariable("VERNEL_SOURCE_DIR") + "/resources/DeepLLanguages.json");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const auto expected = DeepLLanguagesResponse::decode(shipped.readAll());
    QVERIFY(expected);
    // Both sides pass through the same filter, so the comparison covers the offered languages and
    // not the raw entries of the file.
    QCOMPARE(result->value(), expected->offeredLanguages());
    QVERIFY(result->value().contains(DeepLLanguage{"de", "German", true, true}));
}

void TestDeepLClient::languages_failures_data() {
    QTest::addColumn<Reply>("scripted");
    QTest::addColumn<QString>("expected");

    const QByteArray notStable = R"([{"lang":"xx","name":"X","usable_as_source":true,
                                      "usable_as_target":true,"status":"beta"}])";
    // Entries whose status is not stable are left out. If none remains the call still succeeds,
    // with an empty list, so callers must be ready for that.
    QTest::newRow("no stable language is an empty list") << reply(200, {}, notStable) << "[]";
    QTest::newRow("object body") << reply(200, {}, R"({"items":[]})") << "unexpectedResponse";
    // Unlike a translation, the language list gets a single attempt even for a status that
    // translate() would retry.
    QTest::newRow("503 not retried") << reply(503) << "serverUnavailable503";
    QTest::newRow("403") << reply(403) << "invalidAPIKey";
}

void TestDeepLClient::languages_failures() {
    QFETCH(Reply, scripted);
    QFETCH(QString, expected);
    m_server->enqueue(scripted);

    const auto result = run(m_client->fetchLanguages(), *m_clock);
    QVERIFY(result);
    // Success is written as "[]" here because the only successful row expects an empty list, which
    // the next check confirms.
    QCOMPARE(*result ? QStringLiteral("[]") : describe(result->error()), expected);
    if (*result)
        QVERIFY(result->value().isEmpty());
    QCOMPARE(m_server->requests().size(), 1);
}

void TestDeepLClient::usage_usesTheGivenKey() {
    m_server->setUsage(12, 900);
    // With no stored key the call can only succeed by using its argument.
    m_key.reset();
    const auto result = run(m_client->fetchUsage("given:fx"), *m_clock);
    QVERIFY(result && *result);
    QCOMPARE(result->value(), (DeepLUsage{12, 900}));
    QCOMPARE(m_server->requests().first().headers.value("authorization"),
             QByteArray("DeepL-Auth-Key given:fx"));
}

void TestDeepLClient::usage_failures_data() {
    QTest::addColumn<Reply>("scripted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("403 refused key") << reply(403) << "invalidAPIKey";
    // Reported as its own error, apart from a refused key, so that a caller can still accept the
    // key.
    QTest::newRow("456 exhausted quota") << reply(456) << "quotaExceeded";
    QTest::newRow("429 not retried") << reply(429) << "rateLimited";
    // Counts must be whole numbers; 1.5 is refused and not rounded.
    QTest::newRow("fractional count")
        << reply(200, {}, R"({"character_count":1.5,"character_limit":9})") << "unexpectedResponse";
}

void TestDeepLClient::usage_failures() {
    QFETCH(Reply, scripted);
    QFETCH(QString, expected);
    m_server->enqueue(scripted);

    const auto result = run(m_client->fetchUsage("abc"), *m_clock);
    QVERIFY(result && !*result);
    QCOMPARE(describe(result->error()), expected);
    QCOMPARE(m_server->requests().size(), 1);
}

void TestDeepLClient::cancellation_isItsOwnOutcome() {
    LogCapture capture;
    Reply slow = reply(200);
    // Much longer than the time limit checked below, so the calls can only end early through their
    // tokens.
    slow.delay = 5s;
    m_server->enqueue(slow);
    m_server->enqueue(slow);

    CancellationSource languagesSource;
    CancellationSource usageSource;
    // Both timers start now and run in real time. The first call ends after about 50ms, and the
    // second is then in progress when its own token is cancelled at about 100ms.
    QTimer::singleShot(50ms, [&] { languagesSource.cancel(); });
    QTimer::singleShot(100ms, [&] { usageSource.cancel(); });
    QElapsedTimer elapsed;
    elapsed.start();
    const auto languages = run(m_client->fetchLanguages(languagesSource.token()), *m_clock);
    const auto usage = run(m_client->fetchUsage("abc", usageSource.token()), *m_clock);
    QVERIFY(elapsed.elapsed() < 2000);
    // A cancelled call gives an empty optional and not an error, so callers cannot mistake it for
    // a failure to report.
    QVERIFY(!languages);
    QVERIFY(!usage);

    // A token cancelled beforehand sends nothing.
    const auto before = m_server->requests().size();
    // Reuses the token that was cancelled above, so it is already cancelled when the call starts.
    QVERIFY(!run(m_client->fetchUsage("abc", languagesSource.token()), *m_clock));
    QCOMPARE(m_server->requests().size(), before);
    // Cancelling is a normal outcome and leaves no trace in the log.
    QVERIFY(LogCapture::lines().isEmpty());
}

void TestDeepLClient::endpointOverride_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("https gateway") << "https://gateway.example.org/deepl" << true;
    QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080" << true;
    // Host names do not depend on case, so the mixed spelling must be accepted as well.
    QTest::newRow("http on localhost") << "http://LocalHost:8080" << true;
    QTest::newRow("http on ::1") << "http://[::1]:8080" << true;
    QTest::newRow("http on 127.5.6.7") << "http://127.5.6.7" << true;
    QTest::newRow("http elsewhere") << "http://gateway.example.org" << false;
    // The host merely begins with a loopback address. The whole host has to be examined, as a
    // prefix test would let this one use plain http.
    QTest::newRow("http on a lookalike host") << "http://127.0.0.1.example.org" << false;
    // Encryption alone is not enough: a user name and password in the URL rule it out even with
    // https.
    QTest::newRow("credentials in the URL") << "https://user:pw@gateway.example.org" << false;
    QTest::newRow("other scheme") << "ftp://127.0.0.1" << false;
    QTest::newRow("query") << "https://gateway.example.org/?a=b" << false;
    QTest::newRow("no host") << "https:///path" << false;
}

void TestDeepLClient::endpointOverride() {
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(DeepLClient::Endpoints::isAcceptableOverride(QUrl(url)), accepted);

    qputenv("VERNEL_DEEPL_URL", url.toUtf8());
    // Must be announced before the call. QtTest fails the test if an announced message never
    // comes, so this also requires a warning for every rejected value.
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VERNEL_DEEPL_URL"));
    const auto endpoints = DeepLClient::Endpoints::fromEnvironment();
    // Removed before the comparisons, which return from the function when they fail and would
    // leave the variable set for later rows.
    qunsetenv("VERNEL_DEEPL_URL");
    // An accepted address replaces both tiers; a rejected one is ignored and the standard pair
    // stays in force.
    const auto expected = accepted ? DeepLClient::Endpoints{QUrl(url), QUrl(url)}
                                   : DeepLClient::Endpoints::standard();
    QCOMPARE(endpoints.freeTier, expected.freeTier);
    QCOMPARE(endpoints.paidTier, expected.paidTier);
    // With the variable gone the standard address is back, so the environment is read anew at each
    // call and not remembered.
    QCOMPARE(DeepLClient::Endpoints::fromEnvironment().paidTier, QUrl("https://api.deepl.com"));
}

QTEST_GUILESS_MAIN(TestDeepLClient)
#include "tst_DeepLClient.moc"
