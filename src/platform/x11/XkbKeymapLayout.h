#pragma once

#include "KeyboardLayoutProviding.h"

#include <memory>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// The characters that keys type under one compiled XKB keymap in one layout group, with no
// modifier held. The X-backed keyboard layout keeps one for the server's current keymap; tests
// build them from layout names without an X server.
class XkbKeymapLayout final : public KeyboardLayoutProviding {
public:
    // Takes a reference to `keymap`.
    explicit XkbKeymapLayout(xkb_keymap* keymap, quint32 group = 0);
    ~XkbKeymapLayout() override;
    XkbKeymapLayout(const XkbKeymapLayout&) = delete;
    XkbKeymapLayout& operator=(const XkbKeymapLayout&) = delete;

    // Compiles the keymap of `layouts` (comma-separated, one per group) and `variants` with the
    // evdev rules and the pc105 model; nullptr when xkbcommon cannot compile it.
    static std::unique_ptr<XkbKeymapLayout> fromNames(const char* layouts,
                                                      const char* variants = nullptr);

    // The group whose characters are given; xkbcommon wraps a group beyond the keymap's.
    void setGroup(quint32 group);
    quint32 group() const { return m_group; }

    std::optional<QString> character(quint32 keyCode) const override;

private:
    xkb_keymap* m_keymap;
    xkb_state* m_plainState;   // only the group
    xkb_state* m_numLockState; // the group and NumLock, for keypad keys
    quint32 m_group = 0;
};
