#pragma once

#include "FrontApplicationProviding.h"

#include <QString>

// The front application on X11: the window of `_NET_ACTIVE_WINDOW`, its client's process from the
// X-Resource extension, its WM_CLASS for terminals and its executable for Electron.
class X11FrontApplication final : public FrontApplicationProviding {
public:
    FrontApplication frontApplication() override;
    // Always false: a program that reads the keyboard exclusively holds an active grab, under
    // which our shortcut cannot fire at all.
    bool isSecureInputEnabled() override { return false; }

    // Whether a WM_CLASS (instance and class, lower-cased, NUL-separated) names a terminal
    // emulator.
    static bool isTerminalClass(const QString& windowClass);
};
