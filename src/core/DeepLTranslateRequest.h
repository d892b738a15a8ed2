#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The body of a translate request. Absent optionals are left out of the JSON, never null.
struct DeepLTranslateRequest {
    QStringList text;
    std::optional<QString> sourceLang;
    QString targetLang;
    bool preserveFormatting = true;
    std::optional<QStringList> customInstructions;

    // Compact UTF-8 JSON with the keys "text", "source_lang", "target_lang",
    // "preserve_formatting" and "custom_instructions".
    QByteArray encode() const;

    friend bool operator==(const DeepLTranslateRequest&, const DeepLTranslateRequest&) = default;
};
