/*
 * Asks the X server for its modifier table and its keysym table and hands both back together, or
 * nothing when either is missing.
 */
#include "X11KeyboardMapping.h"

std::optional<X11KeyboardMapping> X11KeyboardMapping::fetch(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto modifierCookie = xcb_get_modifier_mapping(connection);
    // The count includes both ends: keycodes 8 to 255 make 248, which still fits the request's one
    // byte.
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
