#pragma once

#include "CustomInstruction.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A named set of instructions; the active mode's instructions go with every request after the
// common instructions.
struct TranslationMode {
    Q_DECLARE_TR_FUNCTIONS(TranslationMode)

public:
    QUuid id = QUuid::createUuid();
    QString name;
    QList<CustomInstruction> instructions;

    friend bool operator==(const TranslationMode&, const TranslationMode&) = default;

    // The name trimmed, or "Mode <number>" when it is blank; `number` is the 1-based position.
    QString displayName(int number) const;

    // The built-in mode for user-interface text: localized name, four fixed English instructions.
    static TranslationMode interfaceDefault();

    // The stored form: {"id": upper-case UUID, "name": ..., "instructions": [texts]}.
    QJsonObject toJson() const;
    // Fails (nullopt) for a missing or malformed "id" or a value of the wrong JSON type. The name
    // is clamped to 40 UTF-16 code units; the instructions are sanitised (fresh identifiers).
    static std::optional<TranslationMode> fromJson(const QJsonValue& json);

    // The stored list: one UTF-8 JSON array of modes.
    static QByteArray encodeList(const QList<TranslationMode>& modes);
    // Fails (nullopt) when the data is not a JSON array or any element fails to decode.
    static std::optional<QList<TranslationMode>> decodeList(const QByteArray& data);
};
