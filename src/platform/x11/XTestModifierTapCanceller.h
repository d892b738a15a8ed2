#pragma once

#include "KeyCombination.h"
#include "X11ModifierMasks.h"

#include <QList>

#include <optional>

struct X11KeyboardMapping;
struct xcb_connection_t;
struct xcb_query_keymap_reply_t;

// Keeps the application in front from taking a hot key's Alt or Super for a lone tap: Qt's menu
// bars enter their keyboard mode, Firefox shows its menu bar and desktops open their launcher when
// that modifier goes down and up with no other key between, and the hot key's own key went to our
// grab. While the modifier is still down, a Ctrl press and release through XTest comes between;
// Ctrl with Alt or Super alone is bound to nothing, and a Ctrl key that the layout also uses to
// switch groups is never sent.
class XTestModifierTapCanceller {
public:
    // The keys of this mapping; sends nothing without XTest or without a mapping.
    static XTestModifierTapCanceller read(xcb_connection_t* connection,
                                          const std::optional<X11KeyboardMapping>& mapping,
                                          const X11ModifierMasks& masks);

    // The Ctrl key to press and release with these keys down after a press of a hot key with
    // `modifiers`: none unless its Alt or Super is still down, none while a Ctrl key is down.
    std::optional<quint8> keyToSend(KeyCombination::Modifiers modifiers,
                                    const xcb_query_keymap_reply_t& keymap) const;

    // Sends that key's press and release when there is one; never waits on the server.
    void cancelTap(xcb_connection_t* connection, KeyCombination::Modifiers modifiers,
                   const xcb_query_keymap_reply_t& keymap) const;

    bool hasXTest() const { return m_hasXTest; }

private:
    bool m_hasXTest = false;
    QList<quint8> m_altKeys;
    QList<quint8> m_superKeys;
    // Keys on the Control row or typing Ctrl: one of them down means no tap to cancel.
    QList<quint8> m_controlKeys;
    // Keys that type Ctrl and nothing else at any level, left ones first.
    QList<quint8> m_plainControlKeys;
};
