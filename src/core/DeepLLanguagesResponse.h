#pragma once

#include "DeepLLanguage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The answer of the languages request, also the format of the shipped language list: a top-level
// JSON array of items. One failing element fails the whole answer.
struct DeepLLanguagesResponse {
    struct Item {
        // Used unchanged, no case change.
        QString lang;
        // The English name.
        QString name;
        bool usableAsSource = false;
        bool usableAsTarget = false;
        // Only "stable" languages are offered.
        QString status;

        friend bool operator==(const Item&, const Item&) = default;
    };

    QList<Item> items;

    // The languages the program offers, in the answer's order: items whose status is exactly
    // "stable", whose code is not empty and that are usable as source, target or both. No sorting,
    // no removal of duplicates.
    QList<DeepLLanguage> offeredLanguages() const;

    static std::optional<DeepLLanguagesResponse> decode(const QByteArray& body);

    friend bool operator==(const DeepLLanguagesResponse&, const DeepLLanguagesResponse&) = default;
};
