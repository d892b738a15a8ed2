#pragma once

#include "APIKeyStore.h"
#include "AccessibilityTrustChecking.h"
#include "Result.h"
#include "SelectionReading.h"
#include "TextReplacing.h"
#include "TranslationActivity.h"
#include "TranslationFailure.h"
#include "TranslationOptions.h"
#include "TranslationService.h"

class PressKeyRelay;

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Runs the one main action: read the selection in the front application, translate it, and put
// the translation in its place. At most one cycle runs at a time; every outcome ends in
// `activity`, and every failure also plays the alert sound. Main thread only.
class TranslateSelectionCoordinator final : public QObject {
    Q_OBJECT
    Q_PROPERTY(TranslationActivity activity READ activity NOTIFY activityChanged)

public:
    using AlertPlayer = std::function<void()>;
    using OptionsProvider = std::function<TranslationOptions()>;

    struct WhitespaceSplit {
        QString leading;
        QString core;
        QString trailing;

        friend bool operator==(const WhitespaceSplit&, const WhitespaceSplit&) = default;
    };

    // `options` is called once per cycle, after the selection was read. The collaborators must
    // outlive the coordinator. `keyRelay`, when given, holds the key read at the start of a press
    // until the press ends, for the translator's key provider.
    TranslateSelectionCoordinator(TranslationService& translator, APIKeyStore& keyStore,
                                  SelectionReading& reader, TextReplacing& replacer,
                                  AccessibilityTrustChecking& accessibility, AlertPlayer playAlert,
                                  OptionsProvider options, PressKeyRelay* keyRelay = nullptr,
                                  QObject* parent = nullptr);

    TranslationActivity activity() const { return m_activity; }

    // One press of the translate shortcut. Never fails: the outcome is left in `activity`.
    QCoro::Task<> translateSelection();

    // Leading white space, core and trailing white space, on user-perceived characters; a
    // character is white space when its first scalar has the Unicode White_Space property.
    // All white space (or empty) gives the whole text as leading and an empty core.
    static WhitespaceSplit splitWhitespace(const QString& text);

signals:
    void activityChanged(const TranslationActivity& activity);

private:
    QCoro::Task<Result<void, TranslationFailure>> perform();
    // The stored key when it is present and not empty; none when there is none, or the store's
    // own failure.
    Result<std::optional<QString>, KeychainError> usableKey();
    void setActivity(const TranslationActivity& activity);

    TranslationActivity m_activity;
    TranslationService& m_translator;
    APIKeyStore& m_keyStore;
    SelectionReading& m_reader;
    TextReplacing& m_replacer;
    AccessibilityTrustChecking& m_accessibility;
    AlertPlayer m_playAlert;
    OptionsProvider m_options;
    PressKeyRelay* m_keyRelay;
};
