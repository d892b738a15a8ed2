/*
 * Gives each failure kind a fixed case name and a translatable message. Neither switch has a
 * default, so compiler warnings can point out a new kind that lacks a text; the return after it
 * gives an empty string for a value outside the enum.
 */
#include "SelectionError.h"

QString SelectionError::caseName() const {
    switch (m_kind) {
    case Kind::noSelection:
        return QStringLiteral("noSelection");
    case Kind::secureField:
        return QStringLiteral("secureField");
    case Kind::accessibilityRequired:
        return QStringLiteral("accessibilityRequired");
    case Kind::targetChanged:
        return QStringLiteral("targetChanged");
    }
    return {};
}

QString SelectionError::description() const {
    switch (m_kind) {
    case Kind::noSelection:
        return tr("Aucun texte sélectionné");
    case Kind::secureField:
        return tr("Impossible de traduire un champ sécurisé");
    case Kind::accessibilityRequired:
        return tr("Autorisez Vernel dans les paramètres d'accessibilité du système (technologies "
                  "d'assistance)");
    case Kind::targetChanged:
        return tr("La fenêtre active a changé");
    }
    return {};
}
