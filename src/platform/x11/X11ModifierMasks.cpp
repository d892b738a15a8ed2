#include "X11ModifierMasks.h"

#include "X11KeyboardMapping.h"

#include <xcb/xcb.h>

namespace {

constexpr quint32 altLeft = 0xffe9;
constexpr quint32 altRight = 0xffea;
constexpr quint32 superLeft = 0xffeb;
constexpr quint32 superRight = 0xffec;
constexpr quint32 numLockKey = 0xff7f;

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
    // The order is a preference: the first keysym is looked for on Mod1 to Mod5 before the second
    // is tried at all.
    for (const quint32 wanted : keysyms) {
        // Rows 0 to 2 belong to Shift, Lock and Control. Row 3 is Mod1, whose bit is 1 << 3 = 8.
        for (int modifier = 3; modifier < 8; ++modifier) {
            for (int slot = 0; slot < perModifier; ++slot) {
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + slot];
                // Unused slots hold keycode 0, which would give a negative index into the symbols.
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

X11ModifierMasks X11ModifierMasks::read(const std::optional<X11KeyboardMapping>& mapping) {
    X11ModifierMasks masks;
    if (!mapping)
        return masks;
    const auto bitOf = [&mapping](std::initializer_list<quint32> keysyms) {
        return modifierBitOf(keysyms, *mapping->modifiers, *mapping->keyboard, mapping->minKeycode);
    };
    if (const quint16 alt = bitOf({altLeft, altRight}))
        masks.alt = alt;
    if (const quint16 super = bitOf({superLeft, superRight}))
        masks.super = super;
    // No usual bit stands in here: 0 means that no modifier carries NumLock, and lockVariants()
    // then leaves it out.
    masks.numLock = bitOf({numLockKey});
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

KeyCombination::Modifiers X11ModifierMasks::modifiersIn(quint16 state) const {
    using Modifiers = KeyCombination::Modifiers;
    Modifiers modifiers;
    if (state & XCB_MOD_MASK_CONTROL)
        modifiers |= Modifiers::command;
    if (state & alt)
        modifiers |= Modifiers::option;
    if (state & super)
        modifiers |= Modifiers::control;
    if (state & XCB_MOD_MASK_SHIFT)
        modifiers |= Modifiers::shift;
    return modifiers;
}

QList<quint16> X11ModifierMasks::lockVariants() const {
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    // With NumLock on Mod2 (0x10) the list is 0, 0x02, 0x10, 0x12. Without this test a missing
    // NumLock would repeat the first two.
    if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK)
        variants << numLock << quint16(numLock | XCB_MOD_MASK_LOCK);
    return variants;
}

quint16 X11ModifierMasks::ignoredState() const {
    // ~0xff covers the bits above the eight modifiers. With NumLock on 0x10 the result is 0xff12.
    return quint16(~0xff | XCB_MOD_MASK_LOCK | numLock);
}
