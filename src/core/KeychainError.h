#pragma once

#include <QCoreApplication>
#include <QString>

// A failure of the key store.
class KeychainError {
    Q_DECLARE_TR_FUNCTIONS(KeychainError)

public:
    enum class Kind {
        // A store call failed with `status()`.
        unexpectedStatus,
        // The stored item's data is not UTF-8 text.
        invalidData,
    };

    // Defaults to invalidData.
    KeychainError() = default;
    static KeychainError unexpectedStatus(qint32 status) {
        return {Kind::unexpectedStatus, status};
    }
    static KeychainError invalidData() { return {Kind::invalidData, 0}; }

    Kind kind() const { return m_kind; }
    // The failing status, for unexpectedStatus; 0 otherwise.
    qint32 status() const { return m_status; }

    // The case name, spelled as the enumeration; the failure notifications put it into their
    // identifiers.
    QString caseName() const;
    // The French message; the status goes into the unexpectedStatus message.
    QString description() const;

    friend bool operator==(const KeychainError&, const KeychainError&) = default;

private:
    KeychainError(Kind kind, qint32 status)
        : m_kind(kind)
        , m_status(status) {}

    Kind m_kind = Kind::invalidData;
    qint32 m_status = 0;
};
