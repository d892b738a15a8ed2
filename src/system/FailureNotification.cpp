/*
 * Turns a translation failure into the content of a notification, or into nothing when the
 * selection failed. from() picks the identifier, texts and action by the kind of failure. The
 * other functions map an action to its text value, button title and category, and a text value
 * back to its action.
 */
#include "FailureNotification.h"

namespace {

const QString identifierPrefix = QStringLiteral("failure.");

std::optional<FailureNotification::Action> actionFor(TranslationError::Kind kind) {
    using Kind = TranslationError::Kind;
    using Action = FailureNotification::Action;
    // Without a default case, compilers that check enum switches can point out a kind added later.
    // Kinds that map to nullopt still give a notification, only without an action.
    switch (kind) {
    case Kind::missingAPIKey:
    case Kind::invalidAPIKey:
    case Kind::instructionsRejected:
        return Action::openSettings;
    case Kind::quotaExceeded:
        return Action::openDeepLAccount;
    case Kind::serverUnavailable:
    case Kind::rateLimited:
    case Kind::textTooLong:
    case Kind::badRequest:
    case Kind::noConnection:
    case Kind::timedOut:
    case Kind::unexpectedResponse:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QString FailureNotification::textValue(Action action) {
    switch (action) {
    case Action::openSettings:
        return QStringLiteral("openSettings");
    case Action::openDeepLAccount:
        return QStringLiteral("openDeepLAccount");
    }
    return {};
}

std::optional<FailureNotification::Action>
FailureNotification::actionFromTextValue(const QString& text) {
    // Searching through textValue() keeps the spellings in one place. The match is case-sensitive,
    // and an action absent from allActions() would never be found.
    for (const Action action : allActions()) {
        if (textValue(action) == text)
            return action;
    }
    return std::nullopt;
}

QString FailureNotification::buttonTitle(Action action) {
    switch (action) {
    case Action::openSettings:
        return tr("Ouvrir les Réglages");
    case Action::openDeepLAccount:
        return tr("Gérer le compte DeepL");
    }
    return {};
}

QString FailureNotification::categoryIdentifier(Action action) {
    // For openSettings this gives "failure.openSettings".
    return identifierPrefix + textValue(action);
}

std::optional<FailureNotification> FailureNotification::from(const TranslationFailure& failure) {
    switch (failure.kind()) {
    case TranslationFailure::Kind::selection:
        return std::nullopt;
    case TranslationFailure::Kind::translation: {
        const TranslationError& error = failure.translationError();
        // The values fill the members in declaration order: identifier, title, body, action.
        // Reordering the members in the class would mix up the texts without a compile error.
        return FailureNotification{identifierPrefix + error.caseName(), tr("Traduction impossible"),
                                   error.description(), actionFor(error.kind())};
    }
    case TranslationFailure::Kind::keyStore: {
        // No key could be had, as with a missing one: the Settings' key section shows the key
        // store's state and takes the key again once the keyring answers.
        const KeychainError& error = failure.keyStoreError();
        return FailureNotification{identifierPrefix + error.caseName(), tr("Traduction impossible"),
                                   error.description(), Action::openSettings};
    }
    }
    return std::nullopt;
}
