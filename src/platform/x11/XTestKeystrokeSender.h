#pragma once

#include "KeystrokeSending.h"

#include <QList>

#include <memory>
#include <optional>
#include <xcb/xcb.h>

class X11Connection;

// Synthetic key chords through the XTest extension, by the keycodes that type c, v and Insert in
// the keyboard's current group; the modifier state comes from the X server's key map, and key
// releases from XInput 2 raw events, watched only while a wait asks for them.
class XTestKeystrokeSender final : public KeystrokeSending {
public:
    explicit XTestKeystrokeSender(Clock& clock);
    ~XTestKeystrokeSender() override;

    void sendCopy() override;
    void sendPaste() override;
    void sendTerminalPaste() override;
    bool areModifiersHeld() override { return !heldModifierKeys().isEmpty(); }
    CancellationToken nextKeyRelease() override;

    // Keycodes of the Shift, Ctrl, Alt and Super keys held down now.
    static QList<quint8> heldModifierKeys();

private:
    bool canWatchReleases();
    void selectRawReleases(bool select);
    void handle(const xcb_generic_event_t& event);

    std::unique_ptr<X11Connection> m_connection;
    quint8 m_xinputOpcode = 0;
    bool m_triedConnection = false;
    std::optional<CancellationSource> m_release;
};
