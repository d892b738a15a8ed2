#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

// A small HTTP/1.1 server on 127.0.0.1 for the update engine's tests: it answers GET requests
// for the paths it was given (404 otherwise), one request per connection, and records the paths
// it was asked for.
class FakeUpdateFeedServer final : public QObject {
    Q_OBJECT

public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    explicit FakeUpdateFeedServer(QObject* parent = nullptr);

    // The address of `path` on this server ("http://127.0.0.1:<port><path>").
    QUrl url(const QString& path) const;
    void respond(const QString& path, Response response);
    void respond(const QString& path, const QByteArray& body) {
        respond(path, Response{200, body, {}});
    }

    const QStringList& requestedPaths() const { return m_requested; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QStringList m_requested;
};
