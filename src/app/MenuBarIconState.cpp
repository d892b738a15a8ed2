/*
 * Maps the translation activity and the label's display values to one icon state; a running
 * translation comes first, then a failure still on display, then the normal icon.
 */
#include "MenuBarIconState.h"

#include <QCoreApplication>

MenuBarIconState MenuBarIconState::derive(const TranslationActivity& activity, bool showsFailure,
                                          int animationStep, bool reduceMotion) {
    if (activity.isTranslating()) {
        const int step = reduceMotion ? 0 : animationStep;
        // The label's step keeps growing, so it is folded into four frames: step 6 gives 6 % 4 = 2
        // and a value of 2/3.
        return {Kind::translating, QStringLiteral("ellipsis.bubble"),
                reduceMotion ? 1.0 : double(step % 4) / 3.0,
                QCoreApplication::translate("MenuBarLabel", "Vernel, traduction en cours")};
    }
    if (activity.isFailed() && showsFailure) {
        return {Kind::failure, QStringLiteral("exclamationmark.bubble"), 1.0,
                QCoreApplication::translate("MenuBarLabel", "Vernel, échec de la traduction")};
    }
    return {Kind::normal, QStringLiteral("character.bubble"), 1.0,
            QCoreApplication::translate("MenuBarLabel", "Vernel")};
}
