/*
 * Plays the DeepL HTTP API on a local port. Bytes gather in a buffer kept on the socket until
 * takeRequest() finds a whole message, which is then recorded, announced by requestReceived and
 * answered. replyFor() checks the key and user agent before it touches the queue of scripted
 * replies, and fills in a body where the script gives none. write() then sends the reply whole,
 * stalled half-way or without end, while a dropped connection is cut before reaching it.
 */
#include "FakeDeepLServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QByteArray headerEnd = "\r\n\r\n";

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 456:
        return "Quota Exceeded";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray messageBody(const QByteArray& message) {
    return QJsonDocument(QJsonObject{{"message", QString::fromUtf8(message)}})
        .toJson(QJsonDocument::Compact);
}

// A request whose headers and body have fully arrived, taken off the front of `buffer`.
std::optional<FakeDeepLServer::Request> takeRequest(QByteArray& buffer) {
    // Nothing is removed from the buffer until the message is complete, so a partial one is simply
    // parsed again when more bytes arrive.
    const qsizetype end = buffer.indexOf(headerEnd);
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    FakeDeepLServer::Request request;
    // value() gives an empty string for a missing part, so a malformed request line does not index
    // out of range.
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Names are stored in lower case so that lookups work however the client spells them.
        // Lines without a name before the colon are skipped.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // Without the header the body counts as empty. With the blank line found at 100 and a length
    // of 20, the message needs 100 + 4 + 20 = 124 bytes.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < end + headerEnd.size() + length)
        return std::nullopt;
    request.body = buffer.mid(end + headerEnd.size(), length);
    buffer.remove(0, end + headerEnd.size() + length);
    return request;
}

} // namespace

FakeDeepLServer::FakeDeepLServer(QObject* parent)
    : QObject(parent) {
    QFile languages(qEnvironmentVariable("VERNEL_SOURCE_DIR") +
                    QStringLiteral("/resources/DeepLLanguages.json"));
    if (languages.open(QIODevice::ReadOnly))
        m_languages = languages.readAll();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeDeepLServer::accept);
    // No port is given, so the system picks a free one, which baseURL() reads back.
    m_server.listen(QHostAddress::LocalHost);
}

QUrl FakeDeepLServer::baseURL() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QUrl FakeDeepLServer::baseURL(const QString& pathPrefix) const {
    QUrl url = baseURL();
    // The prefix must begin with a slash, or the URL with its host becomes invalid.
    url.setPath(pathPrefix);
    return url;
}

void FakeDeepLServer::enqueue(int status, QList<std::pair<QByteArray, QByteArray>> headers) {
    Reply reply;
    reply.status = status;
    reply.headers = std::move(headers);
    enqueue(reply);
}

void FakeDeepLServer::setTranslation(const QByteArray& text, const QByteArray& detectedLanguage) {
    m_translation = text;
    m_detectedLanguage = detectedLanguage;
}

void FakeDeepLServer::setUsage(qint64 count, qint64 limit) {
    m_characterCount = count;
    m_characterLimit = limit;
}

void FakeDeepLServer::accept() {
    // One signal can stand for several waiting connections, so all are taken.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeDeepLServer::readFrom(QTcpSocket* socket) {
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // One read may hold several requests; each is answered in turn and the incomplete rest is kept
    // for the next read.
    while (auto request = takeRequest(buffer)) {
        m_requests.append(*request);
        // Emitted before the reply is chosen, so a directly connected slot can still script the
        // answer to this very request.
        emit requestReceived(*request);
        answer(socket, *request);
        // A dropped connection ends the loop, leaving any further requests in the buffer
        // unanswered.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    socket->setProperty("buffer", buffer);
}

void FakeDeepLServer::answer(QTcpSocket* socket, const Request& request) {
    QElapsedTimer handling;
    handling.start();
    const Reply reply = replyFor(request);
    // Checked ahead of the delay, so a drop happens at once even if the reply carries one.
    if (reply.behaviour == Behaviour::dropConnection) {
        socket->abort();
        return;
    }
    if (reply.delay.count() > 0) {
        // The socket is the timer's context, so nothing is written if it is deleted during the
        // wait. The fresh timer keeps the delay out of m_handlingTime.
        QTimer::singleShot(reply.delay, socket, [this, socket, reply] {
            QElapsedTimer handling;
            handling.start();
            write(socket, reply, handling);
        });
        return;
    }
    write(socket, reply, handling);
}

FakeDeepLServer::Reply FakeDeepLServer::replyFor(const Request& request) {
    const QByteArray authorization = request.headers.value("authorization");
    // With no accepted key set, any key passes as long as the scheme prefix is there.
    const bool keyAccepted =
        authorization.startsWith("DeepL-Auth-Key ") &&
        (!m_acceptedKey || authorization == "DeepL-Auth-Key " + m_acceptedKey->toUtf8());
    // Refused requests leave the queue alone, so a scripted reply waits for the next request that
    // passes both checks.
    if (!keyAccepted)
        return {403, messageBody("Authorization failed"), {}, {}, Behaviour::answer};
    if (!request.headers.value("user-agent").startsWith("Vernel/"))
        return {400, messageBody("Missing user agent"), {}, {}, Behaviour::answer};

    Reply reply;
    if (!m_queue.empty()) {
        reply = m_queue.front();
        m_queue.pop_front();
    }
    // A scripted 200 without a body gets the endpoint's usual answer, while a 503 without one gets
    // the failure message.
    if (reply.body.isEmpty())
        reply.body = reply.status == 200 ? usualBody(request) : messageBody("Scripted failure");
    // The usual body is empty for an unknown endpoint or an empty language list. This replaces the
    // whole reply, including its scripted headers, delay and behaviour.
    if (reply.status == 200 && reply.body.isEmpty())
        return {404, messageBody("No such resource"), {}, {}, Behaviour::answer};
    return reply;
}

QByteArray FakeDeepLServer::usualBody(const Request& request) const {
    // Only the path's end is compared below, so a base URL with a prefix works:
    // "/proxy/v2/usage?a=1" still matches "/v2/usage".
    const QByteArray path = request.target.split('?').value(0);
    const QByteArray query = request.target.contains('?') ? request.target.split('?').value(1) : "";
    if (request.method == "POST" && path.endsWith("/v2/translate")) {
        const QJsonObject item{{"detected_source_language", QString::fromUtf8(m_detectedLanguage)},
                               {"text", QString::fromUtf8(m_translation)}};
        return QJsonDocument(QJsonObject{{"translations", QJsonArray{item}}})
            .toJson(QJsonDocument::Compact);
    }
    if (request.method == "GET" && path.endsWith("/v2/usage"))
        return QStringLiteral(R"({"character_count":%1,"character_limit":%2})")
            .arg(m_characterCount)
            .arg(m_characterLimit)
            .toUtf8();
    if (request.method == "GET" && path.endsWith("/v3/languages") &&
        query == "resource=translate_text")
        return m_languages;
    return {};
}

// Sends no Content-Length, so the client has to read until the connection closes, which this code
// does not do itself.
void FakeDeepLServer::writeEndlessly(QTcpSocket* socket, const Reply& reply) {
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                  reasonPhrase(reply.status) +
                  "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + reply.body);
    // Keeps a little ahead of the client, never the whole endless body in memory.
    const auto topUp = [socket] {
        constexpr qint64 chunk = 64 * 1024;
        // Each write that drains calls this again. With 10,000 bytes waiting, another 65,536 are
        // added; with 65,536 or more, none are.
        if (socket->bytesToWrite() < chunk)
            socket->write(QByteArray(chunk, 'x'));
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

void FakeDeepLServer::write(QTcpSocket* socket, const Reply& reply, QElapsedTimer handling) {
    if (reply.behaviour == Behaviour::endlessBody) {
        writeEndlessly(socket, reply);
        return;
    }
    // The length is that of the full body even when only half will be sent.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                      reasonPhrase(reply.status) +
                      "\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    if (reply.behaviour == Behaviour::stallBody) {
        // For a 9-byte body, 4 bytes go out while the header promises 9, so the client keeps
        // waiting for the rest.
        socket->write(head + reply.body.left(reply.body.size() / 2));
        socket->flush();
    } else {
        socket->write(head + reply.body);
        socket->flush();
    }
    // Adds up the server's own time over replies; endless ones return earlier and are not counted.
    m_handlingTime += std::chrono::nanoseconds(handling.nsecsElapsed());
}
