#include "SymbolicHotKeys.h"

#include <limits>

namespace {

using Modifiers = KeyCombination::Modifiers;

constexpr quint32 tabKey = 48;
constexpr quint32 escapeKey = 53;
constexpr quint32 qKey = 12;
constexpr quint32 spaceKey = 49;

bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

std::optional<quint32> keyCodeValue(const QVariant& value) {
    if (!isInteger(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const qulonglong code = value.toULongLong();
        if (code > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return quint32(code);
    }
    const qlonglong code = value.toLongLong();
    if (code < 0 || code > qlonglong(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(code);
}

Modifiers fromCarbonMask(qint64 mask) {
    Modifiers modifiers;
    if (mask & Modifiers::commandCarbonMask)
        modifiers |= Modifiers::command;
    if (mask & Modifiers::optionCarbonMask)
        modifiers |= Modifiers::option;
    if (mask & Modifiers::controlCarbonMask)
        modifiers |= Modifiers::control;
    if (mask & Modifiers::shiftCarbonMask)
        modifiers |= Modifiers::shift;
    return modifiers;
}

} // namespace

QList<ReservedShortcut> SymbolicHotKeys::reservedShortcuts() {
    return {};
}

const QList<ReservedShortcut>& SymbolicHotKeys::fixedReservedShortcuts() {
    static const QList<ReservedShortcut> shortcuts{
        {{tabKey, Modifiers::command}, tr("changement d'app")},
        {{tabKey, Modifiers::command | Modifiers::shift}, tr("changement d'app")},
        {{escapeKey, Modifiers::command | Modifiers::option}, tr("forcer à quitter")},
        {{qKey, Modifiers::command | Modifiers::control}, tr("verrouillage de l'écran")},
    };
    return shortcuts;
}

std::optional<QString> SymbolicHotKeys::name(quint32 keyCode, Modifiers modifiers) {
    if ((keyCode == 20 || keyCode == 21 || keyCode == 23) &&
        modifiers == (Modifiers::command | Modifiers::shift))
        return tr("capture d'écran");
    if (keyCode != spaceKey)
        return std::nullopt;
    if (modifiers == Modifiers::command)
        return tr("recherche du bureau");
    if (modifiers == (Modifiers::command | Modifiers::option))
        return tr("recherche de fichiers");
    if (modifiers == Modifiers::control || modifiers == (Modifiers::control | Modifiers::option))
        return tr("source de saisie");
    if (modifiers == (Modifiers::command | Modifiers::control))
        return tr("emoji et symboles");
    return std::nullopt;
}

std::optional<ReservedShortcut> SymbolicHotKeys::reservedShortcut(const QVariantMap& entry) {
    const QVariant enabled = entry.value(QStringLiteral("kHISymbolicHotKeyEnabled"));
    if (enabled.typeId() != QMetaType::Bool || !enabled.toBool())
        return std::nullopt;
    const auto keyCode = keyCodeValue(entry.value(QStringLiteral("kHISymbolicHotKeyCode")));
    if (!keyCode)
        return std::nullopt;
    const QVariant mask = entry.value(QStringLiteral("kHISymbolicHotKeyModifiers"));
    if (!isInteger(mask))
        return std::nullopt;
    const Modifiers modifiers = fromCarbonMask(mask.toLongLong());
    return ReservedShortcut{{*keyCode, modifiers}, name(*keyCode, modifiers)};
}

QList<ReservedShortcut> SymbolicHotKeys::reservedShortcuts(const QVariant& entries) {
    if (entries.typeId() != QMetaType::QVariantList)
        return {};
    const QVariantList list = entries.toList();
    for (const QVariant& entry : list) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
    }
    QList<ReservedShortcut> shortcuts;
    for (const QVariant& entry : list) {
        if (auto shortcut = reservedShortcut(entry.toMap()))
            shortcuts.append(std::move(*shortcut));
    }
    return shortcuts;
}
