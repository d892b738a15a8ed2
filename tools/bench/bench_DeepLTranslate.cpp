// One translate round trip through DeepLClient against the fake DeepL server on loopback.
// Reports the mean round trip, the server's own handling time, and what remains: the client's own
// overhead per request (Qt's HTTP stack and loopback included), next to a bare
// QNetworkAccessManager post of the same request for comparison.
//
//   bench_DeepLTranslate [requests]     (VERNEL_SOURCE_DIR unset is fine: languages are not used)

#include "DeepLClient.h"
#include "FakeDeepLServer.h"
#include "SystemClock.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

namespace {

const QString benchText = QStringLiteral("Guten Morgen, wie geht es dir heute?");
const TranslationOptions benchOptions{
    SourceLanguage::automatic(), QStringLiteral("en-GB"), {QStringLiteral("Be brief.")}};

// Both fields are sums over a whole run, not per-request figures; report() divides them by the
// request count.
struct Run {
    double totalMs = 0;
    double serverMs = 0;
};

QCoro::Task<Run> throughClient(DeepLClient& client, FakeDeepLServer& server, int requests) {
    // The server's counter keeps growing across runs, so each run takes a reading first and
    // subtracts it at the end. Without that, warm-up time would leak into the measured runs.
    const auto serverBefore = server.handlingTime();
    QElapsedTimer elapsed;
    elapsed.start();
    // Each request is awaited before the next starts, so elapsed time divided by the count is a
    // true mean round trip.
    for (int i = 0; i < requests; ++i) {
        const auto result = co_await client.translate(benchText, benchOptions);
        if (!result)
            qFatal("translation failed: %s", qPrintable(result.error().caseName()));
    }
    // Nanoseconds become milliseconds here: 3,000,000 ns / 1e6 = 3.0 ms.
    co_return Run{elapsed.nsecsElapsed() / 1e6,
                  (server.handlingTime() - serverBefore).count() / 1e6};
}

QCoro::Task<Run> bare(QNetworkAccessManager& session, const DeepLClient& client,
                      FakeDeepLServer& server, int requests) {
    const QString key = QStringLiteral("bench-key");
    // Built once, before the timer starts, so the bare figure leaves out the cost of preparing a
    // request.
    const auto prepared = client.makeTranslateRequest(benchText, benchOptions, key);
    const auto serverBefore = server.handlingTime();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < requests; ++i) {
        // The caller owns the reply that post() returns; the unique_ptr deletes it at the end of
        // each pass.
        std::unique_ptr<QNetworkReply> reply(session.post(prepared->request, prepared->body));
        co_await reply.get();
        if (reply->readAll().isEmpty())
            qFatal("bare request failed");
    }
    co_return Run{elapsed.nsecsElapsed() / 1e6,
                  (server.handlingTime() - serverBefore).count() / 1e6};
}

void report(const char* name, const Run& run, int requests) {
    std::printf("%-28s round trip %8.4f ms   server %8.4f ms   beyond server %8.4f ms\n", name,
                run.totalMs / requests, run.serverMs / requests,
                (run.totalMs - run.serverMs) / requests);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for non-numeric text, and the clamp raises that to 1, so the per-request
    // divisions never see zero.
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    FakeDeepLServer server;
    server.setTranslation("Good morning, how are you today?");
    const auto session = DeepLClient::makeSession();
    DeepLClient client(*session, [] { return QStringLiteral("bench-key"); }, SystemClock::shared(),
                       {server.baseURL(), server.baseURL()});

    QCoro::waitFor(throughClient(client, server, 200)); // warm-up: connection, allocations
    QCoro::waitFor(bare(*session, client, server, 200));

    // waitFor spins the event loop until the coroutine finishes, so the two runs never overlap and
    // the references to main's locals stay valid.
    const Run viaClient = QCoro::waitFor(throughClient(client, server, requests));
    const Run viaBare = QCoro::waitFor(bare(*session, client, server, requests));
    std::printf("%d sequential translate requests over loopback\n", requests);
    report("DeepLClient::translate", viaClient, requests);
    report("bare QNetworkAccessManager", viaBare, requests);
    // With 2000 requests, totals of 900 ms and 800 ms give 0.05 ms; timing noise can make it
    // negative.
    std::printf("client's own code beyond a bare post: %.4f ms per request\n",
                (viaClient.totalMs - viaBare.totalMs) / requests);
    return 0;
}
