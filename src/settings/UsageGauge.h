#pragma once

#include "DeepLUsage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

// How one usage answer is shown: a percentage, a filled fraction with its tint and a sentence, or,
// for a key without a practical limit, a plain count. Numbers follow the given locale.
class UsageGauge {
    Q_DECLARE_TR_FUNCTIONS(UsageGauge)

public:
    enum class Tint { accent, orange, red };

    // From this limit on, the key counts as unlimited.
    static constexpr qint64 unlimitedLimit = 1'000'000'000'000;

    explicit UsageGauge(DeepLUsage usage)
        : m_usage(usage) {}

    bool isUnlimited() const { return m_usage.characterLimit >= unlimitedLimit; }
    // The used share in [0, 1]; full when the limit is below 1.
    double fraction() const;
    Tint tint() const;

    // "90 %" in French: the fraction as a whole percentage.
    QString percentText(const QLocale& locale) const;
    // "450 000 caractères traduits sur 500 000 ce mois-ci."
    QString sentence(const QLocale& locale) const;
    // The gauge's value for screen readers: the sentence without "ce mois-ci".
    QString accessibleValue(const QLocale& locale) const;
    // For an unlimited key: "1 234 caractères".
    QString countText(const QLocale& locale) const;

private:
    double ratio() const;

    DeepLUsage m_usage;
};
