#pragma once

#include <QtGlobal>

// The application whose window is in front, as the platform layer saw it at one moment.
struct FrontApplication {
    // 0 when no window is in front or its process is unknown.
    qint32 processIdentifier = 0;
    // 0 when no window is in front.
    quint32 windowIdentifier = 0;
    // The window belongs to a terminal emulator, which must never receive a copy chord.
    bool isTerminal = false;
    // The application is built on Electron, whose accessible text cannot be trusted.
    bool prefersPasteboard = false;

    friend bool operator==(const FrontApplication&, const FrontApplication&) = default;
};
