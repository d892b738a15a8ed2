#include "XTestModifierTapCanceller.h"

#include "Logging.h"
#include "X11KeyboardMapping.h"

#include <algorithm>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

constexpr xcb_keysym_t noSymbol = 0;
constexpr xcb_keysym_t controlLeft = 0xffe3;
constexpr xcb_keysym_t controlRight = 0xffe4;

// The reply holds one bit per keycode, lowest bit first in each byte: keycode 37 is bit 5 of byte
// 4, since 37 / 8 = 4 and 37 % 8 = 5.
bool isDown(const xcb_query_keymap_reply_t& keymap, quint8 keycode) {
    return (keymap.keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

bool anyDown(const xcb_query_keymap_reply_t& keymap, const QList<quint8>& keycodes) {
    return std::any_of(keycodes.cbegin(), keycodes.cend(),
                       [&keymap](quint8 keycode) { return isDown(keymap, keycode); });
}

struct ControlKeys {
    QList<quint8> typingControl;
    QList<quint8> plain;
};

// Layout options that switch groups with Ctrl and Alt, Ctrl and Shift or both Ctrl keys put
// ISO_Next_Group on a higher level of the Ctrl keys: those are never pressed for us.
ControlKeys controlKeysOf(const xcb_get_keyboard_mapping_reply_t& mapping,
                          xcb_keycode_t minKeycode) {
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(&mapping);
    const int symbolCount = xcb_get_keyboard_mapping_keysyms_length(&mapping);
    const int perKeycode = mapping.keysyms_per_keycode;
    ControlKeys keys;
    QList<quint8> plainRight;
    // Each step covers one keycode's symbols, and the bound leaves out an incomplete last group. A
    // width of 0 has to stop the loop, as it would never advance.
    for (int first = 0; perKeycode > 0 && first + perKeycode <= symbolCount; first += perKeycode) {
        const xcb_keysym_t base = symbols[first];
        if (base != controlLeft && base != controlRight)
            continue;
        // With minKeycode 8 and 7 symbols per keycode, first = 203 gives 8 + 203 / 7 = 37.
        const auto keycode = quint8(minKeycode + first / perKeycode);
        keys.typingControl << keycode;
        const bool plain =
            std::all_of(symbols + first, symbols + first + perKeycode, [](xcb_keysym_t symbol) {
                return symbol == noSymbol || symbol == controlLeft || symbol == controlRight;
            });
        if (plain)
            (base == controlLeft ? keys.plain : plainRight) << keycode;
    }
    // Right keys follow the left ones whatever their keycodes, because keyToSend() takes the first
    // entry.
    keys.plain << plainRight;
    return keys;
}

} // namespace

XTestModifierTapCanceller
XTestModifierTapCanceller::read(xcb_connection_t* connection,
                                const std::optional<X11KeyboardMapping>& mapping,
                                const X11ModifierMasks& masks) {
    XTestModifierTapCanceller canceller;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    canceller.m_hasXTest = xtest && xtest->present;
    if (!canceller.m_hasXTest || !mapping)
        return canceller;
    canceller.m_altKeys = mapping->keysOf(masks.alt);
    canceller.m_superKeys = mapping->keysOf(masks.super);
    const ControlKeys control = controlKeysOf(*mapping->keyboard, mapping->minKeycode);
    canceller.m_controlKeys = mapping->keysOf(XCB_MOD_MASK_CONTROL) + control.typingControl;
    canceller.m_plainControlKeys = control.plain;
    return canceller;
}

std::optional<quint8>
XTestModifierTapCanceller::keyToSend(KeyCombination::Modifiers modifiers,
                                     const xcb_query_keymap_reply_t& keymap) const {
    using Modifiers = KeyCombination::Modifiers;
    // option is matched with the Alt keys and control with the Super keys; a hot key with neither
    // modifier sends nothing.
    const bool tapModifierDown =
        (modifiers.contains(Modifiers::option) && anyDown(keymap, m_altKeys)) ||
        (modifiers.contains(Modifiers::control) && anyDown(keymap, m_superKeys));
    // With Ctrl held there is no lone tap, and our release would let go of the user's Ctrl.
    if (!m_hasXTest || !tapModifierDown || anyDown(keymap, m_controlKeys))
        return std::nullopt;
    if (m_plainControlKeys.isEmpty()) {
        qCDebug(lcHotKeys, "Aucune touche Ctrl sans autre rôle : le modificateur reste seul");
        return std::nullopt;
    }
    return m_plainControlKeys.first();
}

void XTestModifierTapCanceller::cancelTap(xcb_connection_t* connection,
                                          KeyCombination::Modifiers modifiers,
                                          const xcb_query_keymap_reply_t& keymap) const {
    const std::optional<quint8> key = keyToSend(modifiers, keymap);
    if (!key)
        return;
    // XTest's own device may still count the key down from a chord that pressed it again for the
    // user, who then let go of it on the keyboard; it would drop the press. No Ctrl is down, so
    // the first release reaches no one.
    for (const quint8 type : {XCB_KEY_RELEASE, XCB_KEY_PRESS, XCB_KEY_RELEASE})
        xcb_test_fake_input(connection, type, *key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
    qCDebug(lcHotKeys,
            "Ctrl pressé et relâché après le raccourci : le modificateur n'est pas seul");
}
