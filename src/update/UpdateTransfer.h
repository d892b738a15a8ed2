#pragma once

#include "Result.h"
#include "UpdateEngineOptions.h"
#include "UpdateError.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>

#include <functional>

class QIODevice;
class QNetworkReply;

// The engine's network side: GET requests with no cookies, redirects followed only to addresses
// the options accept, a size limit enforced while the body arrives, and a time-out on stalls.
class UpdateTransfer : public QObject {
    Q_OBJECT

public:
    explicit UpdateTransfer(UpdateEngineOptions options, QObject* parent = nullptr);
    ~UpdateTransfer() override;

    // The body of `url` (status 200 only), refused as feedTooLarge beyond `limit` bytes.
    QCoro::Task<Result<QByteArray, UpdateError>> fetch(QUrl url, qint64 limit);

    // Writes the body of `url` to `target`; it must be exactly `expectedSize` bytes
    // (sizeMismatch otherwise, and a longer body is cut off at once).
    QCoro::Task<Result<void, UpdateError>> download(QUrl url, qint64 expectedSize,
                                                    QIODevice* target);

    // Ends every running transfer as unreachable (their tasks resume at once).
    void abortAll();

private:
    enum class Refusal { none, tooLarge, insecureRedirect, writeFailed };
    QNetworkReply* start(const QUrl& url, Refusal* refusal);
    // The body of `url`, chunk by chunk into `consume` (false: could not keep it), refused past
    // `limit` bytes as `tooLarge`. Returns the number of bytes received.
    QCoro::Task<Result<qint64, UpdateError>> receive(QUrl url, qint64 limit,
                                                     std::function<bool(const QByteArray&)> consume,
                                                     UpdateError::Kind tooLarge);
    UpdateError errorOf(QNetworkReply* reply, Refusal refusal,
                        UpdateError::Kind tooLargeKind) const;

    UpdateEngineOptions m_options;
    QNetworkAccessManager m_network;
    QSet<QNetworkReply*> m_running;
};
