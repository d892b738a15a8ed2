/*
 * Runs HTTP GETs that are stopped once they break a rule. Both fetch and download go through
 * receive, which starts the request, hands the chunks to a consumer and counts them against a
 * limit; they differ in the consumer and in the error an overrun becomes. Handlers record why they
 * stopped a reply in a Refusal held by receive, and errorOf reads that before the reply's own
 * state. Replies stay in m_running until they finish, so that abortAll can reach them.
 */
#include "UpdateTransfer.h"

#include "Identity.h"

#include <QCoroNetworkReply>
#include <QIODevice>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto transferTimeout = 30s;
constexpr int maximumRedirects = 5;

// Stops a reply from the event loop, never from inside one of its own signals.
void abortLater(QNetworkReply* reply) {
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

} // namespace

UpdateTransfer::UpdateTransfer(UpdateEngineOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    // With this policy a redirect waits for redirectAllowed, which start emits only for accepted
    // targets.
    m_network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

UpdateTransfer::~UpdateTransfer() {
    abortAll();
}

void UpdateTransfer::abortAll() {
    // Aborting a reply finishes it, which can resume receive and change m_running, so the loop
    // walks a copy.
    const auto running = m_running;
    for (QNetworkReply* reply : running)
        reply->abort();
}

QNetworkReply* UpdateTransfer::start(const QUrl& url, Refusal* refusal) {
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    request.setTransferTimeout(int(std::chrono::milliseconds(transferTimeout).count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Vernel/%1").arg(Identity::shortVersion()));

    QNetworkReply* reply = m_network.get(request);
    m_running.insert(reply);
    // The refusal pointer leads into the frame of receive, which disconnects the reply before it
    // returns.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, refusal](const QUrl& target) {
        if (m_options.acceptsAddress(target)) {
            emit reply->redirectAllowed();
        } else {
            *refusal = Refusal::insecureRedirect;
            abortLater(reply);
        }
    });
    return reply;
}

UpdateError UpdateTransfer::errorOf(QNetworkReply* reply, Refusal refusal,
                                    UpdateError::Kind tooLargeKind) const {
    // An aborted reply has an error of its own, so the recorded refusal comes first. After that a
    // 404 gives serverError, while a connection lost after a 200 status gives unreachable.
    switch (refusal) {
    case Refusal::tooLarge:
        return UpdateError(tooLargeKind);
    case Refusal::insecureRedirect:
        return UpdateError(UpdateError::Kind::insecureAddress);
    case Refusal::writeFailed:
        return UpdateError(UpdateError::Kind::saveFailed);
    case Refusal::none:
        break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        return UpdateError(UpdateError::Kind::serverError, status.toInt());
    return UpdateError(UpdateError::Kind::unreachable);
}

QCoro::Task<Result<qint64, UpdateError>>
UpdateTransfer::receive(QUrl url, qint64 limit, std::function<bool(const QByteArray&)> consume,
                        UpdateError::Kind tooLarge) {
    Refusal refusal = Refusal::none;
    qint64 received = 0;
    QNetworkReply* reply = start(url, &refusal);
    const auto keep = [&] {
        if (refusal != Refusal::none)
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // Tested before the chunk is consumed, so the consumer never gets more than limit bytes in
        // total.
        if (received > limit) {
            refusal = Refusal::tooLarge;
            abortLater(reply);
        } else if (!consume(chunk)) {
            refusal = Refusal::writeFailed;
            abortLater(reply);
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // A missing length converts to 0 and passes, leaving the count in keep to enforce the
        // limit.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limit) {
            refusal = Refusal::tooLarge;
            abortLater(reply);
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, keep);

    co_await reply;
    m_running.remove(reply);
    reply->disconnect();
    reply->deleteLater();
    // Takes the bytes still buffered when the reply finished. This can set refusal, so it has to
    // come before the result is judged.
    keep();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (refusal != Refusal::none || reply->error() != QNetworkReply::NoError ||
        status.toInt() != 200)
        co_return fail(errorOf(reply, refusal, tooLarge));
    co_return received;
}

QCoro::Task<Result<QByteArray, UpdateError>> UpdateTransfer::fetch(QUrl url, qint64 limit) {
    QByteArray body;
    const auto received = co_await receive(
        std::move(url), limit,
        [&body](const QByteArray& chunk) {
            body += chunk;
            return true;
        },
        UpdateError::Kind::feedTooLarge);
    if (!received)
        co_return fail(received.error());
    co_return body;
}

QCoro::Task<Result<void, UpdateError>> UpdateTransfer::download(QUrl url, qint64 expectedSize,
                                                                QIODevice* target) {
    // The expected size doubles as the limit: with 1000 bytes announced, 1001 stop the transfer
    // and 999 fail the comparison below, both as sizeMismatch. On failure the target may already
    // hold part of the body.
    const auto received = co_await receive(
        std::move(url), expectedSize,
        [target](const QByteArray& chunk) { return target->write(chunk) == chunk.size(); },
        UpdateError::Kind::sizeMismatch);
    if (!received)
        co_return fail(received.error());
    if (received.value() != expectedSize)
        co_return fail(UpdateError(UpdateError::Kind::sizeMismatch));
    co_return {};
}
