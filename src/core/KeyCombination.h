#pragma once

#include <QCoreApplication>
#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class KeyboardLayoutProviding;

// The value of a keyboard shortcut: a macOS virtual key code (a key position, not a character) and
// a set of modifier keys. On Linux command is Ctrl, option is Alt, control is Super, shift is
// Shift.
struct KeyCombination {
    Q_DECLARE_TR_FUNCTIONS(KeyCombination)

public:
    // A set of modifier keys over a raw value that is kept unchanged: bits beyond the four members
    // stay in the value (and so in equality) and every other operation ignores them.
    class Modifiers {
    public:
        static const Modifiers command;
        static const Modifiers option;
        static const Modifiers control;
        static const Modifiers shift;

        constexpr Modifiers() = default;
        constexpr explicit Modifiers(qint64 rawValue)
            : m_rawValue(rawValue) {}

        constexpr qint64 rawValue() const { return m_rawValue; }

        // The names printed on the keys of the members present, in the order Ctrl (command), Alt
        // (option), Maj (shift), Super (control).
        QStringList keyNames() const;
        // The members' localized spoken names, in the order of the key names ("Contrôle", "Alt",
        // "Maj", "Super").
        QStringList spokenNames() const;

        constexpr bool contains(Modifiers members) const {
            return (m_rawValue & members.m_rawValue) == members.m_rawValue;
        }
        // Whether no member is present (bits beyond the members do not count).
        constexpr bool isEmpty() const { return (m_rawValue & allMembersRaw) == 0; }

        constexpr Modifiers operator|(Modifiers other) const {
            return Modifiers(m_rawValue | other.m_rawValue);
        }
        constexpr Modifiers operator&(Modifiers other) const {
            return Modifiers(m_rawValue & other.m_rawValue);
        }
        // Subtraction: the bits of this set that are not in `other`.
        constexpr Modifiers operator-(Modifiers other) const {
            return Modifiers(m_rawValue & ~other.m_rawValue);
        }
        constexpr Modifiers& operator|=(Modifiers other) { return *this = *this | other; }
        constexpr Modifiers& operator&=(Modifiers other) { return *this = *this & other; }
        constexpr Modifiers& operator-=(Modifiers other) { return *this = *this - other; }

        friend constexpr bool operator==(Modifiers, Modifiers) = default;

    private:
        static constexpr qint64 allMembersRaw = 1 | 2 | 4 | 8;
        qint64 m_rawValue = 0;
    };

    // A special key's fixed symbol and localized spoken name.
    struct SpecialKey {
        QString symbol;
        QString spokenName;
        friend bool operator==(const SpecialKey&, const SpecialKey&) = default;
    };

    quint32 keyCode = 0;
    Modifiers modifiers;

    // Key code 17 (the T position) with option alone: Alt+T here.
    static KeyCombination defaultShortcut();

    // The symbol and spoken name of Return, Tab, Space, the editing and navigation keys, the
    // arrows and F1 to F20; nullopt for every other key code.
    static std::optional<SpecialKey> specialKey(quint32 keyCode);

    // Whether the key code is one of F1 to F20.
    static bool isFunctionKey(quint32 keyCode);

    // The key alone as shown: the special key's symbol, else the layout's character in upper case,
    // else "?".
    static QString keyCaption(quint32 keyCode, const KeyboardLayoutProviding& layout);

    // One cap per modifier key name, then one for the key caption: {"Ctrl", "Maj", "F5"}.
    QStringList keyCaps(const KeyboardLayoutProviding& layout) const;

    // The key caps joined by "+" ("Alt+T", "Ctrl+Maj+F5", "Super+Espace", "Ctrl+↩").
    QString displayString(const KeyboardLayoutProviding& layout) const;

    // The spoken modifier names then the key's spoken name, joined by spaces ("Alt T").
    QString spokenDescription(const KeyboardLayoutProviding& layout) const;

    // The stored form {"keyCode": <0..4294967295>, "modifiers": <raw value>}.
    QJsonObject toJsonObject() const;
    QByteArray toJson() const;

    // nullopt when a key is missing or null, "keyCode" is not an integer that fits 32 bits
    // unsigned, or "modifiers" is not a 64-bit integer. Other keys are ignored.
    static std::optional<KeyCombination> fromJsonObject(const QJsonObject& object);
    static std::optional<KeyCombination> fromJson(const QByteArray& json);

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

inline constexpr KeyCombination::Modifiers KeyCombination::Modifiers::command{1};
inline constexpr KeyCombination::Modifiers KeyCombination::Modifiers::option{2};
inline constexpr KeyCombination::Modifiers KeyCombination::Modifiers::control{4};
inline constexpr KeyCombination::Modifiers KeyCombination::Modifiers::shift{8};

inline size_t qHash(KeyCombination::Modifiers modifiers, size_t seed = 0) noexcept {
    return qHash(modifiers.rawValue(), seed);
}

inline size_t qHash(const KeyCombination& combination, size_t seed = 0) noexcept {
    return qHashMulti(seed, combination.keyCode, combination.modifiers.rawValue());
}
