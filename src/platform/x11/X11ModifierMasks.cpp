#include "X11ModifierMasks.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

constexpr quint32 altLeft = 0xffe9;
constexpr quint32 altRight = 0xffea;
constexpr quint32 superLeft = 0xffeb;
constexpr quint32 superRight = 0xffec;
constexpr quint32 numLockKey = 0xff7f;

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The first of Mod1 to Mod5 that one of the keycodes typing one of `keysyms` is mapped to.
quint16 modifierBitOf(std::initializer_list<quint32> keysyms,
                      const xcb_get_modifier_mapping_reply_t& modifierMapping,
                      const xcb_get_keyboard_mapping_reply_t& keyboardMapping,
                      xcb_keycode_t minKeycode) {
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(&modifierMapping);
    const int perModifier = modifierMapping.keycodes_per_modifier;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(&keyboardMapping);
    const int symbolCount = xcb_get_keyboard_mapping_keysyms_length(&keyboardMapping);
    const int perKeycode = keyboardMapping.keysyms_per_keycode;
    for (const quint32 wanted : keysyms) {
        for (int modifier = 3; modifier < 8; ++modifier) {
            for (int slot = 0; slot < perModifier; ++slot) {
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + slot];
                if (keycode < minKeycode)
                    continue;
                const int first = (keycode - minKeycode) * perKeycode;
                for (int column = 0; column < perKeycode && first + column < symbolCount;
                     ++column) {
                    if (symbols[first + column] == wanted)
                        return quint16(1 << modifier);
                }
            }
        }
    }
    return 0;
}

} // namespace

X11ModifierMasks X11ModifierMasks::read(xcb_connection_t* connection) {
    X11ModifierMasks masks;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto modifierCookie = xcb_get_modifier_mapping(connection);
    const auto keyboardCookie = xcb_get_keyboard_mapping(
        connection, setup->min_keycode, quint8(setup->max_keycode - setup->min_keycode + 1));
    Reply<xcb_get_modifier_mapping_reply_t> modifierMapping(
        xcb_get_modifier_mapping_reply(connection, modifierCookie, nullptr), &std::free);
    Reply<xcb_get_keyboard_mapping_reply_t> keyboardMapping(
        xcb_get_keyboard_mapping_reply(connection, keyboardCookie, nullptr), &std::free);
    if (!modifierMapping || !keyboardMapping)
        return masks;
    if (const quint16 alt = modifierBitOf({altLeft, altRight}, *modifierMapping, *keyboardMapping,
                                          setup->min_keycode))
        masks.alt = alt;
    if (const quint16 super = modifierBitOf({superLeft, superRight}, *modifierMapping,
                                            *keyboardMapping, setup->min_keycode))
        masks.super = super;
    masks.numLock =
        modifierBitOf({numLockKey}, *modifierMapping, *keyboardMapping, setup->min_keycode);
    return masks;
}

quint16 X11ModifierMasks::stateFor(KeyCombination::Modifiers modifiers) const {
    using Modifiers = KeyCombination::Modifiers;
    quint16 state = 0;
    if (modifiers.contains(Modifiers::command))
        state |= XCB_MOD_MASK_CONTROL;
    if (modifiers.contains(Modifiers::option))
        state |= alt;
    if (modifiers.contains(Modifiers::control))
        state |= super;
    if (modifiers.contains(Modifiers::shift))
        state |= XCB_MOD_MASK_SHIFT;
    return state;
}

QList<quint16> X11ModifierMasks::lockVariants() const {
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK)
        variants << numLock << quint16(numLock | XCB_MOD_MASK_LOCK);
    return variants;
}

quint16 X11ModifierMasks::ignoredState() const {
    return quint16(~0xff | XCB_MOD_MASK_LOCK | numLock);
}
