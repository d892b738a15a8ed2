#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The answer of a translate request. Decoding is all or nothing: one item lacking a required key
// fails the whole answer, even when it is not the item the client uses.
struct DeepLTranslateResponse {
    struct Item {
        QString text;
        // As the service detected or confirmed it, case unchanged.
        QString detectedSourceLanguage;

        friend bool operator==(const Item&, const Item&) = default;
    };

    // May be empty as far as decoding goes.
    QList<Item> translations;

    static std::optional<DeepLTranslateResponse> decode(const QByteArray& body);

    friend bool operator==(const DeepLTranslateResponse&, const DeepLTranslateResponse&) = default;
};
