#pragma once

#include "KeyboardLayoutProviding.h"

#include <functional>
#include <memory>

// The keyboard layout of the X session, backed by xkbcommon-x11 over Qt's own X connection: the
// character that a key types in the current group with no modifier held. XKB new-keyboard, map
// and group-state events bump the revision and reach the change handler.
class XkbcommonX11KeyboardLayout final : public KeyboardLayoutProviding {
public:
    // Reads the core keyboard of the application's X connection. Without one (another platform
    // plugin) or without XKB on the server, every key gives nullopt and no change is reported.
    XkbcommonX11KeyboardLayout();
    ~XkbcommonX11KeyboardLayout() override;
    XkbcommonX11KeyboardLayout(const XkbcommonX11KeyboardLayout&) = delete;
    XkbcommonX11KeyboardLayout& operator=(const XkbcommonX11KeyboardLayout&) = delete;

    // Reads the keymap and group of the last XKB event delivered; main thread.
    std::optional<QString> character(quint32 keyCode) const override;

    // Whether the X keyboard could be read at construction.
    bool isAvailable() const;

    // Grows by one for each change of the keymap or of the current group (events that arrive
    // together count once).
    quint64 revision() const;

    // Called on the main thread after each change, once the revision has grown and the new layout
    // can be read.
    void setChangeHandler(std::function<void()> handler);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
