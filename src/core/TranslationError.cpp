/*
 * Turns the kind of a failure into text in two forms: a fixed identifier that is never translated,
 * and a message passed through Qt's translation lookup. Both switch on the kind alone, so the
 * status code appears in neither, and a new kind needs a case in each.
 */
#include "TranslationError.h"

QString TranslationError::caseName() const {
    // Without a default label, a compiler can warn when an enumerator has no case.
    switch (m_kind) {
    case Kind::serverUnavailable:
        return QStringLiteral("serverUnavailable");
    case Kind::missingAPIKey:
        return QStringLiteral("missingAPIKey");
    case Kind::invalidAPIKey:
        return QStringLiteral("invalidAPIKey");
    case Kind::quotaExceeded:
        return QStringLiteral("quotaExceeded");
    case Kind::rateLimited:
        return QStringLiteral("rateLimited");
    case Kind::textTooLong:
        return QStringLiteral("textTooLong");
    case Kind::badRequest:
        return QStringLiteral("badRequest");
    case Kind::instructionsRejected:
        return QStringLiteral("instructionsRejected");
    case Kind::noConnection:
        return QStringLiteral("noConnection");
    case Kind::timedOut:
        return QStringLiteral("timedOut");
    case Kind::unexpectedResponse:
        return QStringLiteral("unexpectedResponse");
    }
    // Reached only if the kind holds a value outside the enumerators; the result is then a null
    // string.
    return {};
}

// The French literals are also the lookup keys, so rewording one detaches its existing
// translations. With no translation installed, tr returns the French text itself.
QString TranslationError::description() const {
    switch (m_kind) {
    case Kind::serverUnavailable:
        return tr("DeepL est indisponible pour le moment");
    case Kind::missingAPIKey:
        return tr("Ajoutez votre clé API DeepL dans les Réglages");
    case Kind::invalidAPIKey:
        return tr("Clé API DeepL refusée");
    case Kind::quotaExceeded:
        return tr("Quota DeepL épuisé pour ce mois");
    case Kind::rateLimited:
        return tr("DeepL est surchargé, réessayez dans un instant");
    case Kind::textTooLong:
        return tr("Le texte est trop long");
    case Kind::badRequest:
        return tr("DeepL a refusé la requête");
    case Kind::instructionsRejected:
        return tr("DeepL a refusé une instruction personnalisée");
    case Kind::noConnection:
        return tr("Pas de connexion Internet");
    case Kind::timedOut:
        return tr("DeepL ne répond pas");
    case Kind::unexpectedResponse:
        return tr("Réponse inattendue de DeepL");
    }
    return {};
}
