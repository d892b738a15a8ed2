/*
 * Fetches the server's modifier and keyboard tables together, then answers from the modifier table
 * alone, with no further request, which keys sit in given modifier rows and which rows hold a key.
 */
#include "X11KeyboardMapping.h"

std::optional<X11KeyboardMapping> X11KeyboardMapping::fetch(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Both requests go out before either reply is awaited, so the two tables cost one round trip.
    const auto modifierCookie = xcb_get_modifier_mapping(connection);
    const auto keyboardCookie = xcb_get_keyboard_mapping(
        connection, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1));
    X11KeyboardMapping mapping;
    mapping.modifiers.reset(xcb_get_modifier_mapping_reply(connection, modifierCookie, nullptr));
    mapping.keyboard.reset(xcb_get_keyboard_mapping_reply(connection, keyboardCookie, nullptr));
    mapping.minKeycode = setup->min_keycode;
    if (!mapping.modifiers || !mapping.keyboard)
        return std::nullopt;
    return mapping;
}

QList<quint8> X11KeyboardMapping::keysOf(quint16 rows) const {
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    QList<quint8> found;
    for (int row = 0; row < 8; ++row) {
        if ((rows & (1 << row)) == 0)
            continue;
        for (int slot = 0; slot < perModifier; ++slot) {
            // Zero marks an unused slot. With 4 slots per row, row 2 (Control) starts at index 8.
            // A key in two requested rows is listed twice.
            if (const xcb_keycode_t keycode = keycodes[row * perModifier + slot])
                found << keycode;
        }
    }
    return found;
}

quint16 X11KeyboardMapping::rowsOf(quint8 keycode) const {
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    quint16 rows = 0;
    for (int row = 0; row < 8; ++row) {
        for (int slot = 0; slot < perModifier; ++slot) {
            // Without the zero test, keycode 0 would match unused slots. A key in rows 3 and 6
            // gives 0x48.
            if (keycode != 0 && keycodes[row * perModifier + slot] == keycode)
                rows |= quint16(1 << row);
        }
    }
    return rows;
}
