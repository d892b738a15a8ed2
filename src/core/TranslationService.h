#pragma once

#include "Result.h"
#include "TranslationError.h"
#include "TranslationOptions.h"

#include <QCoroTask>
#include <QString>

// One translation: the translated text and the source language the service detected or confirmed.
struct Translation {
    QString text;
    QString detectedSourceLanguage;

    friend bool operator==(const Translation&, const Translation&) = default;
};

// Translates one text. Called on the main thread; the implementation reads the API key itself,
// and a missing key fails with missingAPIKey.
class TranslationService {
public:
    virtual ~TranslationService() = default;
    // Arguments by value: they must outlive the caller's suspension.
    virtual QCoro::Task<Result<Translation, TranslationError>>
    translate(QString text, TranslationOptions options) = 0;
};
