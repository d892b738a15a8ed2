#pragma once

#include "TranslationFailure.h"

#include <QMetaType>

#include <optional>

// The state of the translate-selection cycle: idle (the last cycle, if any, succeeded),
// translating, or failed with the reason of the last cycle or refused attempt.
class TranslationActivity {
public:
    enum class Kind { idle, translating, failed };

    // Idle.
    TranslationActivity() = default;
    static TranslationActivity idle() { return {}; }
    static TranslationActivity translating() { return TranslationActivity(Kind::translating, {}); }
    static TranslationActivity failed(TranslationFailure failure) {
        return TranslationActivity(Kind::failed, failure);
    }

    Kind kind() const { return m_kind; }
    bool isIdle() const { return m_kind == Kind::idle; }
    bool isTranslating() const { return m_kind == Kind::translating; }
    bool isFailed() const { return m_kind == Kind::failed; }
    // Present exactly when failed.
    const std::optional<TranslationFailure>& failure() const { return m_failure; }

    friend bool operator==(const TranslationActivity&, const TranslationActivity&) = default;

private:
    TranslationActivity(Kind kind, std::optional<TranslationFailure> failure)
        : m_kind(kind)
        , m_failure(std::move(failure)) {}

    Kind m_kind = Kind::idle;
    std::optional<TranslationFailure> m_failure;
};

Q_DECLARE_METATYPE(TranslationActivity)
