#pragma once

#include "SourceLanguage.h"

#include <QString>
#include <QStringList>

// The options of one translation request.
struct TranslationOptions {
    SourceLanguage source;
    QString targetLanguageCode;
    // The instruction texts, in the order they are sent; may be empty.
    QStringList customInstructions;

    friend bool operator==(const TranslationOptions&, const TranslationOptions&) = default;
};
