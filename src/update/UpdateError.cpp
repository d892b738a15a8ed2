/*
 * Turns a failure kind into two texts: a fixed identifier that bypasses translation, and a
 * sentence for the user that goes through it. Both switches name every kind and have no default,
 * so a compiler that warns about unhandled enumerators points here when a kind is added.
 */
#include "UpdateError.h"

#include "LocalizedFormat.h"

QString UpdateError::caseName() const {
    switch (m_kind) {
    case Kind::noFeed:
        return QStringLiteral("noFeed");
    case Kind::insecureAddress:
        return QStringLiteral("insecureAddress");
    case Kind::unreachable:
        return QStringLiteral("unreachable");
    case Kind::serverError:
        return QStringLiteral("serverError");
    case Kind::feedTooLarge:
        return QStringLiteral("feedTooLarge");
    case Kind::malformedFeed:
        return QStringLiteral("malformedFeed");
    case Kind::unsignedDownload:
        return QStringLiteral("unsignedDownload");
    case Kind::sizeMismatch:
        return QStringLiteral("sizeMismatch");
    case Kind::invalidSignature:
        return QStringLiteral("invalidSignature");
    case Kind::saveFailed:
        return QStringLiteral("saveFailed");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString UpdateError::description() const {
    switch (m_kind) {
    case Kind::noFeed:
        return tr("Cette version de Vernel ne dispose d'aucune adresse de mises à jour.");
    case Kind::insecureAddress:
        return tr("L'adresse des mises à jour n'est pas sécurisée (HTTPS requis) : elle a été "
                  "refusée.");
    case Kind::unreachable:
        return tr("Le serveur des mises à jour est injoignable. Vérifiez votre connexion à "
                  "Internet.");
    case Kind::serverError:
        // The status goes in after translation, so a catalogue holds one text for every code; a
        // 404 reply arrives here with m_statusCode at 404.
        return LocalizedFormat::withInteger(
            tr("Le serveur des mises à jour a répondu par une erreur (code %lld)."), m_statusCode);
    case Kind::feedTooLarge:
        return tr("La liste des mises à jour est anormalement volumineuse : elle a été refusée.");
    case Kind::malformedFeed:
        return tr("La liste des mises à jour est illisible : elle a été refusée.");
    case Kind::unsignedDownload:
        return tr("Cette mise à jour n'est pas signée : elle n'a pas été téléchargée.");
    // Covers a body longer than announced as well as a shorter one, since UpdateTransfer::download
    // reports both with this kind.
    case Kind::sizeMismatch:
        return tr("Le téléchargement n'a pas la taille annoncée : il a été supprimé.");
    case Kind::invalidSignature:
        return tr("La signature du téléchargement n'est pas valide : le fichier a été supprimé.");
    case Kind::saveFailed:
        return tr("La mise à jour n'a pas pu être enregistrée dans le dossier Téléchargements.");
    }
    return {};
}
