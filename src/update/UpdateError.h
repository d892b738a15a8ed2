#pragma once

#include <QCoreApplication>
#include <QString>

// Why a check or an installation failed, with the French text shown to the user.
class UpdateError {
    Q_DECLARE_TR_FUNCTIONS(UpdateError)

public:
    enum class Kind {
        noFeed,           // the build has no feed address
        insecureAddress,  // the feed or the download is not served over HTTPS
        unreachable,      // no answer, a dropped connection or a time-out
        serverError,      // an HTTP status other than 200 (statusCode() holds it)
        feedTooLarge,     // the feed exceeds the size a feed may have
        malformedFeed,    // the feed is not a well-formed release list
        unsignedDownload, // the release carries no signature
        sizeMismatch,     // the download is not the size the feed announced
        invalidSignature, // the signature does not match the download and the built-in key
        saveFailed,       // the verified download could not be saved
    };

    UpdateError() = default;
    explicit UpdateError(Kind kind, int statusCode = 0)
        : m_kind(kind)
        , m_statusCode(statusCode) {}

    Kind kind() const { return m_kind; }
    int statusCode() const { return m_statusCode; }
    QString caseName() const;
    QString description() const;

    friend bool operator==(const UpdateError&, const UpdateError&) = default;

private:
    Kind m_kind = Kind::unreachable;
    int m_statusCode = 0;
};
