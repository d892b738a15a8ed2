/*
 * Turns a key store failure into two texts: a fixed identifier for its kind, and a translated
 * message that includes the status code when there is one.
 */
#include "KeychainError.h"

#include "LocalizedFormat.h"

QString KeychainError::caseName() const {
    switch (m_kind) {
    case Kind::unexpectedStatus:
        return QStringLiteral("unexpectedStatus");
    case Kind::invalidData:
        return QStringLiteral("invalidData");
    }
    // Reached only if m_kind holds a value outside the enumerators.
    return {};
}

QString KeychainError::description() const {
    switch (m_kind) {
    case Kind::unexpectedStatus:
        return LocalizedFormat::withInteger(
            tr("Impossible d'accéder au trousseau de clés (code %lld)."), m_status);
    case Kind::invalidData:
        return tr("La clé enregistrée dans le trousseau de clés est illisible.");
    }
    return {};
}
