#pragma once

#include "TranslationActivity.h"

#include <QString>

// What the tray icon shows for a moment of the label: derived on every redraw, never stored.
struct MenuBarIconState {
    enum class Kind { normal, translating, failure };

    Kind kind = Kind::normal;
    QString symbol;           // the name of the symbol image, e.g. "ellipsis.bubble"
    double variableValue = 1; // 0, 1/3, 2/3 or 1 while translating, else 1
    QString spokenDescription;

    static MenuBarIconState derive(const TranslationActivity& activity, bool showsFailure,
                                   int animationStep, bool reduceMotion);

    friend bool operator==(const MenuBarIconState&, const MenuBarIconState&) = default;
};
