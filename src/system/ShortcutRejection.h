#pragma once

#include "KeyCombination.h"
#include "ReservedShortcut.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Why a shortcut was refused, with its French message.
class ShortcutRejection {
    Q_DECLARE_TR_FUNCTIONS(ShortcutRejection)

public:
    enum class Kind { reservedBySystem, missingModifier, usedByApps, registrationFailed };

    static ShortcutRejection reservedBySystem(std::optional<QString> name = std::nullopt) {
        return {Kind::reservedBySystem, std::move(name)};
    }
    static ShortcutRejection missingModifier() { return {Kind::missingModifier, {}}; }
    static ShortcutRejection usedByApps() { return {Kind::usedByApps, {}}; }
    static ShortcutRejection registrationFailed() { return {Kind::registrationFailed, {}}; }

    ShortcutRejection() = default;

    Kind kind() const { return m_kind; }
    // The system function's label, for reservedBySystem only.
    const std::optional<QString>& name() const { return m_name; }

    QString message() const;

    // The first reason that refuses the combination, or nullopt when it is acceptable. Only the
    // four modifier members are judged, as only they are registered. Never registrationFailed.
    static std::optional<ShortcutRejection> validate(const KeyCombination& combination,
                                                     const QList<ReservedShortcut>& reserved);

    friend bool operator==(const ShortcutRejection&, const ShortcutRejection&) = default;

private:
    ShortcutRejection(Kind kind, std::optional<QString> name)
        : m_kind(kind)
        , m_name(std::move(name)) {}

    Kind m_kind = Kind::missingModifier;
    std::optional<QString> m_name;
};

Q_DECLARE_METATYPE(ShortcutRejection)
