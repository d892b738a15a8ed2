/*
 * Turns the request's fields into a JSON object and serializes it for use as a request body.
 */
#include "DeepLTranslateRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray DeepLTranslateRequest::encode() const {
    QJsonObject body;
    body.insert(QStringLiteral("text"), QJsonArray::fromStringList(text));
    if (sourceLang)
        body.insert(QStringLiteral("source_lang"), *sourceLang);
    body.insert(QStringLiteral("target_lang"), targetLang);
    body.insert(QStringLiteral("preserve_formatting"), preserveFormatting);
    // An empty list that is present is still written, as "[]"; only an absent one omits the key.
    if (customInstructions)
        body.insert(QStringLiteral("custom_instructions"),
                    QJsonArray::fromStringList(*customInstructions));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}
