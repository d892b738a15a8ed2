#pragma once

#include "FakeGate.h"
#include "TranslationService.h"

#include <QList>

// Answers every call with `result`, after passing `gate` when one is set; records each call.
class FakeTranslationService final : public TranslationService {
public:
    struct Call {
        QString text;
        TranslationOptions options;
    };

    QCoro::Task<Result<Translation, TranslationError>>
    translate(QString text, TranslationOptions options) override;

    Result<Translation, TranslationError> result =
        Translation{QStringLiteral("translated"), QStringLiteral("EN")};
    FakeGate* gate = nullptr;
    QList<Call> calls;
};
