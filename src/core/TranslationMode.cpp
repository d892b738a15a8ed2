/*
 * Builds, names and stores translation modes as JSON. Encoding writes each mode as an object
 * inside one compact array; decoding reverses this and checks every element, giving up on the
 * whole list at the first one it cannot accept. Only the texts of instructions are stored, not
 * their identifiers, so an instruction's identifier does not survive a round trip.
 */
#include "TranslationMode.h"

#include "LocalizedFormat.h"
#include "TextLimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// The pattern is tested first because QUuid::fromString also takes a form in braces and signals
// malformed text only by a null UUID. Both letter cases pass, so the uppercase written by toJson
// reads back.
std::optional<QUuid> parseHyphenatedUuid(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace

// The number matters only when the name is empty or all whitespace: "  " with 3 uses the numbered
// form, while " Mail " gives "Mail". The stored name itself stays untrimmed.
QString TranslationMode::displayName(int number) const {
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return LocalizedFormat::withInteger(tr("Mode %lld"), number);
}

TranslationMode TranslationMode::interfaceDefault() {
    const QStringList texts{
        QStringLiteral("This is user interface text from a software app: buttons, menus, labels "
                       "and short messages."),
        QStringLiteral("Keep it as short as the source."),
        QStringLiteral("Keep placeholders and code such as {name}, %@ or `value` unchanged."),
        QStringLiteral("Do not add a period at the end of a button or menu label."),
    };
    // Identifiers are created afresh on each call, so two default modes never count as the same
    // one.
    TranslationMode mode{QUuid::createUuid(), tr("Interface"), {}};
    for (const QString& text : texts)
        mode.instructions.append(CustomInstruction{QUuid::createUuid(), text});
    return mode;
}

QJsonObject TranslationMode::toJson() const {
    QJsonArray texts;
    for (const CustomInstruction& instruction : instructions)
        texts.append(instruction.text);
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("name"), name},
        {QStringLiteral("instructions"), texts},
    };
}

std::optional<TranslationMode> TranslationMode::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();

    const QJsonValue idValue = object.value(QStringLiteral("id"));
    if (!idValue.isString())
        return std::nullopt;
    const std::optional<QUuid> id = parseHyphenatedUuid(idValue.toString());
    if (!id)
        return std::nullopt;

    const QJsonValue nameValue = object.value(QStringLiteral("name"));
    // A missing or null name stays empty, which displayName covers with the number; any other
    // non-string type rejects the mode. A name that is too long is shortened, not refused.
    QString name;
    if (nameValue.isString())
        name = clamped(nameValue.toString(), TextLimits::maxModeNameLength);
    else if (!nameValue.isUndefined() && !nameValue.isNull())
        return std::nullopt;

    const QJsonValue instructionsValue = object.value(QStringLiteral("instructions"));
    QStringList texts;
    if (instructionsValue.isArray()) {
        // One element that is not a string rejects the whole mode instead of being skipped.
        for (const QJsonValue& text : instructionsValue.toArray()) {
            if (!text.isString())
                return std::nullopt;
            texts.append(text.toString());
        }
    } else if (!instructionsValue.isUndefined() && !instructionsValue.isNull()) {
        // Missing or null instructions mean an empty list, but a value such as a string or a
        // number is an error.
        return std::nullopt;
    }

    return TranslationMode{*id, name, CustomInstruction::sanitizedInstructions(texts)};
}

QByteArray TranslationMode::encodeList(const QList<TranslationMode>& modes) {
    QJsonArray array;
    for (const TranslationMode& mode : modes)
        array.append(mode.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An empty array decodes to an empty list, which callers can tell apart from nullopt for
// unreadable data.
std::optional<QList<TranslationMode>> TranslationMode::decodeList(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<TranslationMode> modes;
    for (const QJsonValue& element : document.array()) {
        std::optional<TranslationMode> mode = fromJson(element);
        if (!mode)
            return std::nullopt;
        modes.append(std::move(*mode));
    }
    return modes;
}
