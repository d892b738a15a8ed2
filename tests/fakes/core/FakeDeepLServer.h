#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <optional>

class QTcpSocket;

// A local HTTP/1.1 server that speaks DeepL's wire format for /v2/translate, /v2/usage and
// /v3/languages?resource=translate_text (on any path prefix, so that two prefixes can stand for
// the free and paid hosts). It checks the Authorization and User-Agent headers and can be told to
// answer the next requests with a status, headers, a delay, a stalled body or a dropped
// connection. Listens on 127.0.0.1 only; lives on the test's thread.
class FakeDeepLServer : public QObject {
    Q_OBJECT

public:
    enum class Behaviour {
        // Answers after `delay`.
        answer,
        // Sends the headers and half the body, then nothing more.
        stallBody,
        // Reads the request and closes the connection without a word.
        dropConnection,
        // Sends the headers without a length, then `body` followed by bytes without end, as fast
        // as the client reads them, until the client goes.
        endlessBody,
    };

    struct Reply {
        int status = 200;
        // Empty: the path's usual answer for 200, {"message":"..."} otherwise.
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        std::chrono::milliseconds delay{0};
        Behaviour behaviour = Behaviour::answer;
    };

    struct Request {
        QByteArray method;
        // Path and query, as sent ("/free/v2/translate").
        QByteArray target;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    explicit FakeDeepLServer(QObject* parent = nullptr);

    // http://127.0.0.1:<port>
    QUrl baseURL() const;
    QUrl baseURL(const QString& pathPrefix) const;

    // The key the Authorization header must carry; any other gets 403. Unset: any key is taken.
    void setAcceptedKey(const QString& key) { m_acceptedKey = key; }
    // Queues the answer to the next request (in order); with none queued the usual answer goes.
    void enqueue(const Reply& reply) { m_queue.push_back(reply); }
    void enqueue(int status, QList<std::pair<QByteArray, QByteArray>> headers = {});
    // The usual translate answer: this text and detected language.
    void setTranslation(const QByteArray& text, const QByteArray& detectedLanguage = "DE");
    void setUsage(qint64 count, qint64 limit);

    const QList<Request>& requests() const { return m_requests; }

signals:
    // A request has fully arrived and is about to be answered.
    void requestReceived(const FakeDeepLServer::Request& request);

public:
    // Time spent answering, summed over every request: from the complete request to the last
    // byte written.
    std::chrono::nanoseconds handlingTime() const { return m_handlingTime; }

private:
    struct Connection;

    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    Reply replyFor(const Request& request);
    QByteArray usualBody(const Request& request) const;
    void write(QTcpSocket* socket, const Reply& reply, QElapsedTimer handling);
    void writeEndlessly(QTcpSocket* socket, const Reply& reply);

    QTcpServer m_server;
    std::deque<Reply> m_queue;
    QList<Request> m_requests;
    std::optional<QString> m_acceptedKey;
    QByteArray m_translation = "Hello";
    QByteArray m_detectedLanguage = "DE";
    qint64 m_characterCount = 12;
    qint64 m_characterLimit = 500000;
    std::chrono::nanoseconds m_handlingTime{0};
    QByteArray m_languages;
};
