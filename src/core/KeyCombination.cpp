/*
 * Names key combinations for display and speech, and stores them as JSON. A key is looked up among
 * the special keys first, function keys included, and the keyboard layout is asked only when that
 * finds nothing. The displayed and spoken forms share one order, modifiers before the key. Reading
 * JSON yields a complete combination or nothing.
 */
#include "KeyCombination.h"

#include "KeyboardLayoutProviding.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using Modifiers = KeyCombination::Modifiers;

// Function keys by number: index 0 is F1.
constexpr std::array<quint32, 20> functionKeyCodes{
    122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90,
};

// Numbers start at 1 so that 0 can mean "not a function key": code 122 at index 0 gives 1, code 96
// at index 4 gives 5.
int functionKeyNumber(quint32 keyCode) {
    for (size_t index = 0; index < functionKeyCodes.size(); ++index) {
        if (functionKeyCodes[index] == keyCode)
            return int(index) + 1;
    }
    return 0;
}

// Whether the text has something other than white space and control characters.
bool hasVisibleCharacter(const QString& text) {
    // Tests single UTF-16 units. A surrogate half is neither space nor control, so a character
    // outside the BMP counts as visible.
    for (const QChar character : text) {
        if (!character.isSpace() && character.category() != QChar::Other_Control)
            return true;
    }
    return false;
}

// The spoken name of the key: the special key's name, else the caption of its character.
QString keySpokenName(quint32 keyCode, const KeyboardLayoutProviding& layout) {
    if (const auto special = KeyCombination::specialKey(keyCode))
        return special->spokenName;
    return KeyCombination::keyCaption(keyCode, layout);
}

// A JSON number as an integer in [minimum, maximum]: either stored as an integer, or a double
// with no fractional part.
template<typename T>
std::optional<T> integerIn(const QJsonValue& value, qint64 minimum, T maximum) {
    if (!value.isDouble())
        return std::nullopt;
    // Integers are compared as integers because a double is inexact past 2^53: 9007199254740993
    // would become 9007199254740992.
    if (value.toVariant().metaType().id() == QMetaType::LongLong) {
        const qint64 integer = value.toInteger();
        // The upper bound is compared unsigned, and only for positive values, so a negative number
        // is not mistaken for a huge one. For quint32, 4294967296 is refused here; the cast below
        // would turn it into 0.
        if (integer < minimum || (integer > 0 && quint64(integer) > quint64(maximum)))
            return std::nullopt;
        return T(integer);
    }
    // All bounds are checked before the cast, since converting an out-of-range double to an
    // integer is undefined. For a qint64 maximum, double(maximum) rounds up to 2^63, so the last
    // test alone would let 2^63 through.
    const double number = value.toDouble();
    // 2^63 is the first double beyond qint64; every smaller integral double converts exactly.
    if (!std::isfinite(number) || std::trunc(number) != number || number < double(minimum) ||
        number >= 9223372036854775808.0 || number > double(maximum))
        return std::nullopt;
    return T(qint64(number));
}

} // namespace

// The order of the tests is the order shown. The flag names differ from the labels: `command`
// reads "Ctrl" and `control` reads "Super".
QStringList Modifiers::keyNames() const {
    QStringList result;
    if (contains(command))
        result << KeyCombination::tr("Ctrl");
    if (contains(option))
        result << KeyCombination::tr("Alt");
    if (contains(shift))
        result << KeyCombination::tr("Maj");
    if (contains(control))
        result << KeyCombination::tr("Super");
    return result;
}

// Keep the flags and their order in step with keyNames, so that the spoken and displayed forms
// agree.
QStringList Modifiers::spokenNames() const {
    QStringList result;
    if (contains(command))
        result << KeyCombination::tr("Contrôle");
    if (contains(option))
        result << KeyCombination::tr("Alt");
    if (contains(shift))
        result << KeyCombination::tr("Maj");
    if (contains(control))
        result << KeyCombination::tr("Super");
    return result;
}

// Code 17 is not a special key, so its caption depends on the keyboard layout.
KeyCombination KeyCombination::defaultShortcut() {
    return {17, Modifiers::option};
}

std::optional<KeyCombination::SpecialKey> KeyCombination::specialKey(quint32 keyCode) {
    // The symbol is a single UTF-16 unit, so it must lie in the BMP.
    const auto fixed = [](char16_t symbol, const QString& name) {
        return SpecialKey{QString(QChar(symbol)), name};
    };
    switch (keyCode) {
    case 36:
        return fixed(u'↩', tr("Retour"));
    case 48:
        return fixed(u'⇥', tr("Tabulation"));
    case 49:
        // The word is also the symbol, as a space character would show nothing.
        return SpecialKey{tr("Espace"), tr("Espace")};
    case 51:
        return fixed(u'⌫', tr("Effacement arrière"));
    case 53:
        return fixed(u'⎋', tr("Échap"));
    case 76:
        return fixed(u'⌤', tr("Entrée"));
    case 115:
        return fixed(u'↖', tr("Début"));
    case 116:
        return fixed(u'⇞', tr("Page précédente"));
    case 117:
        return fixed(u'⌦', tr("Suppression"));
    case 119:
        return fixed(u'↘', tr("Fin"));
    case 121:
        return fixed(u'⇟', tr("Page suivante"));
    case 123:
        return fixed(u'←', tr("Flèche gauche"));
    case 124:
        return fixed(u'→', tr("Flèche droite"));
    case 125:
        return fixed(u'↓', tr("Flèche bas"));
    case 126:
        return fixed(u'↑', tr("Flèche haut"));
    default:
        break;
    }
    // Reached only for codes the switch does not list; code 103, at index 10, gives "F11" for both
    // symbol and name.
    if (const int number = functionKeyNumber(keyCode)) {
        const QString name = QStringLiteral("F%1").arg(number);
        return SpecialKey{name, name};
    }
    return std::nullopt;
}

bool KeyCombination::isFunctionKey(quint32 keyCode) {
    return functionKeyNumber(keyCode) != 0;
}

QString KeyCombination::keyCaption(quint32 keyCode, const KeyboardLayoutProviding& layout) {
    if (const auto special = specialKey(keyCode))
        return special->symbol;
    const std::optional<QString> character = layout.character(keyCode);
    // A missing or blank character becomes "?", so the key still has a visible caption.
    if (!character || !hasVisibleCharacter(*character))
        return QStringLiteral("?");
    return character->toUpper();
}

QStringList KeyCombination::keyCaps(const KeyboardLayoutProviding& layout) const {
    QStringList caps = modifiers.keyNames();
    // Where the layout gives "t" for code 17, the default shortcut yields "Alt" and "T",
    // untranslated, which displayString joins as "Alt+T".
    caps << keyCaption(keyCode, layout);
    return caps;
}

QString KeyCombination::displayString(const KeyboardLayoutProviding& layout) const {
    return keyCaps(layout).join(u'+');
}

QString KeyCombination::spokenDescription(const KeyboardLayoutProviding& layout) const {
    QStringList words = modifiers.spokenNames();
    // Special keys are spoken by name: code 36 is "Retour" here but "↩" in displayString.
    words << keySpokenName(keyCode, layout);
    return words.join(u' ');
}

QJsonObject KeyCombination::toJsonObject() const {
    // The cast picks one QJsonValue constructor; a bare quint32 would be ambiguous between
    // several.
    return QJsonObject{
        {QStringLiteral("keyCode"), qint64(keyCode)},
        {QStringLiteral("modifiers"), modifiers.rawValue()},
    };
}

QByteArray KeyCombination::toJson() const {
    return QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact);
}

std::optional<KeyCombination> KeyCombination::fromJsonObject(const QJsonObject& object) {
    const auto keyCode = integerIn<quint32>(object.value(QLatin1String("keyCode")), 0,
                                            std::numeric_limits<quint32>::max());
    // The whole qint64 range is accepted, so bits beyond the four flags do not make reading fail.
    const auto rawModifiers =
        integerIn<qint64>(object.value(QLatin1String("modifiers")),
                          std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    // Tests presence, not value: 0 is an accepted key code and an accepted modifier value.
    if (!keyCode || !rawModifiers)
        return std::nullopt;
    return KeyCombination{*keyCode, Modifiers(*rawModifiers)};
}

std::optional<KeyCombination> KeyCombination::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Well-formed JSON with an array at the top is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJsonObject(document.object());
}
