#pragma once

#include <QList>
#include <QtGlobal>

#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

// The server's modifier mapping and keyboard mapping, asked for together: one round trip for
// everything that reads which keys carry which modifiers and symbols.
struct X11KeyboardMapping {
    template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

    Reply<xcb_get_modifier_mapping_reply_t> modifiers{nullptr, &std::free};
    Reply<xcb_get_keyboard_mapping_reply_t> keyboard{nullptr, &std::free};
    xcb_keycode_t minKeycode = 0;

    // None when either reply fails.
    static std::optional<X11KeyboardMapping> fetch(xcb_connection_t* connection);

    // The keys of the modifier rows whose bits are in `rows` (Shift 0, Lock 1, Control 2, then
    // Mod1 to Mod5), row by row.
    QList<quint8> keysOf(quint16 rows) const;
    // The bits of the modifier rows that hold `keycode`; 0 for a key that is no modifier.
    quint16 rowsOf(quint8 keycode) const;
};
