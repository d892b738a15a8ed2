#pragma once

#include "TranslationFailure.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

// The content of one failure notification and the action it offers.
class FailureNotification {
    Q_DECLARE_TR_FUNCTIONS(FailureNotification)

public:
    enum class Action { openSettings, openDeepLAccount };

    // Every action, in the order of the cases.
    static QList<Action> allActions() { return {Action::openSettings, Action::openDeepLAccount}; }
    // The action's identifier in a notification ("openSettings").
    static QString textValue(Action action);
    static std::optional<Action> actionFromTextValue(const QString& text);
    // The French title of the action's button.
    static QString buttonTitle(Action action);
    // "failure." followed by the action's text value: the category that carries that one action.
    static QString categoryIdentifier(Action action);

    // The notification for a failure of the translation service, the key store's included (the
    // key could not be had); none for a selection failure.
    static std::optional<FailureNotification> from(const TranslationFailure& failure);

    // Every failure notification belongs to this thread.
    static QString threadIdentifier() { return QStringLiteral("failures"); }

    // "failure." followed by the case name of the translation or key-store error: one
    // notification, and one rate limit, per kind.
    QString identifier;
    QString title;
    QString body;
    std::optional<Action> action;

    friend bool operator==(const FailureNotification&, const FailureNotification&) = default;
};
