/*
 * Serves canned responses over loopback TCP: the constructor's lambda accepts connections, and
 * serve() gathers each socket's bytes until the header block ends, then writes the response stored
 * for the path and closes. Progress is kept in dynamic properties on the socket itself, so
 * simultaneous connections don't mix. A response has to be registered before its path is
 * requested, or the answer is 404.
 */
#include "FakeUpdateFeedServer.h"

#include <QTcpSocket>

FakeUpdateFeedServer::FakeUpdateFeedServer(QObject* parent)
    : QObject(parent) {
    // No port is given, so the system picks a free one, which url() reads back.
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the feed server cannot listen on the loopback interface");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl FakeUpdateFeedServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void FakeUpdateFeedServer::respond(const QString& path, Response response) {
    m_responses.insert(path, std::move(response));
}

void FakeUpdateFeedServer::serve(QTcpSocket* socket) {
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const qsizetype end = request.indexOf("\r\n\r\n");
    // readyRead may come with only part of the header, and may come again after the answer.
    if (end < 0 || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);

    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    m_requested << path;

    const Response response = m_responses.value(path, Response{404, "not found", {}});
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    answer += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        answer += name + ": " + value + "\r\n";
    answer += "\r\n" + response.body;
    socket->write(answer);
    // Closes only once the pending bytes are written.
    socket->disconnectFromHost();
}
