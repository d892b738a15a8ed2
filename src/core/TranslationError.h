#pragma once

#include <QCoreApplication>
#include <QString>

// A failure of a call to the translation service. The case names are external: the failure
// notifications put them into their identifiers.
class TranslationError {
    Q_DECLARE_TR_FUNCTIONS(TranslationError)

public:
    enum class Kind {
        serverUnavailable,
        missingAPIKey,
        invalidAPIKey,
        quotaExceeded,
        rateLimited,
        textTooLong,
        badRequest,
        instructionsRejected,
        noConnection,
        timedOut,
        unexpectedResponse,
    };

    // Defaults to unexpectedResponse.
    TranslationError() = default;
    // Any kind; the status code is kept only for serverUnavailable.
    TranslationError(Kind kind, int statusCode = 0)
        : m_kind(kind)
        , m_statusCode(kind == Kind::serverUnavailable ? statusCode : 0) {}
    static TranslationError serverUnavailable(int statusCode) {
        return {Kind::serverUnavailable, statusCode};
    }

    Kind kind() const { return m_kind; }
    // The HTTP status the service answered, for serverUnavailable; 0 otherwise.
    int statusCode() const { return m_statusCode; }

    // The case name, spelled as the enumeration ("rateLimited").
    QString caseName() const;
    // The French message shown by the notifications and the menu.
    QString description() const;

    friend bool operator==(const TranslationError&, const TranslationError&) = default;

private:
    Kind m_kind = Kind::unexpectedResponse;
    int m_statusCode = 0;
};
