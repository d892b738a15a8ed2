#pragma once

#include "KeystrokeSending.h"

#include <QList>

#include <memory>
#include <optional>
#include <xcb/xcb.h>

class X11Connection;

// Synthetic key chords through the XTest extension, by the keycodes that type c, v and Insert in
// the keyboard's current group; the modifier state comes from the X server's key map and modifier
// mapping, and key releases from XInput 2 raw events, watched only while a wait or a chord asks
// for them. The modifiers the user still holds are let go for the chord and pressed again after
// it, unless the user let go of them meanwhile; once the user lets go of them, so does XTest.
class XTestKeystrokeSender final : public KeystrokeSending {
public:
    explicit XTestKeystrokeSender(Clock& clock);
    ~XTestKeystrokeSender() override;

    void sendCopy() override;
    void sendPaste() override;
    void sendTerminalPaste() override;
    bool areModifiersHeld() override;
    CancellationToken nextKeyRelease() override;

private:
    void sendChord(quint32 modifierKeysym, quint16 modifierRow, quint32 keysym);
    bool startCountingReleases();
    void stopCountingReleases();
    void catchUpWithServer(xcb_connection_t* qtConnection);
    void letGoOfKeysTheUserLetGoOf();
    bool canWatchReleases();
    void updateRawReleaseSelection();
    void handle(const xcb_generic_event_t& event);

    std::unique_ptr<X11Connection> m_connection;
    quint8 m_xinputOpcode = 0;
    bool m_triedConnection = false;
    bool m_selectsRawReleases = false;
    std::optional<CancellationSource> m_release;
    // While a chord goes out: the keys released since it started, in the server's order.
    std::optional<QList<quint8>> m_chordReleases;
    // Keys pressed again for the user: XTest's own device counts them down, and drops any press of
    // them through XTest, until it lets go of them too, once the user has.
    QList<quint8> m_pressedForUser;
};
