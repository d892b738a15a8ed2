#pragma once

#include <QList>
#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <utility>
#include <xcb/xcb.h>

inline bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Another X client: its grabs compete with ours, and it can change the modifier mapping.
class OtherXClient {
public:
    OtherXClient()
        : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherXClient() { xcb_disconnect(m_connection); }

    // The X error code, 0 on success.
    int grabKey(xcb_keycode_t keycode, quint16 state) {
        const auto cookie = xcb_grab_key_checked(m_connection, 0, m_root, state, keycode,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(m_connection, cookie), &std::free);
        return error ? error->error_code : 0;
    }

    // Whether another client holds the key with exactly this state.
    bool isTaken(xcb_keycode_t keycode, quint16 state) {
        const int error = grabKey(keycode, state);
        if (error == 0)
            ungrabKey(keycode, state);
        return error == XCB_ACCESS;
    }

    // Returns once the server has let go of the key.
    void ungrabKey(xcb_keycode_t keycode, quint16 state) {
        std::free(xcb_request_check(m_connection,
                                    xcb_ungrab_key_checked(m_connection, keycode, m_root, state)));
    }

    // Whether no other client holds the keyboard: this one can take it (and gives it back).
    bool canGrabKeyboard() {
        const auto cookie = xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
            xcb_grab_keyboard_reply(m_connection, cookie, nullptr), &std::free);
        std::free(xcb_request_check(m_connection,
                                    xcb_ungrab_keyboard_checked(m_connection, XCB_CURRENT_TIME)));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }

    // Takes the keyboard until ungrabKeyboard(), as a password prompt or an open menu does; true
    // when the server gave it.
    bool grabKeyboard() {
        const auto cookie = xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
            xcb_grab_keyboard_reply(m_connection, cookie, nullptr), &std::free);
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }

    void ungrabKeyboard() {
        std::free(xcb_request_check(m_connection,
                                    xcb_ungrab_keyboard_checked(m_connection, XCB_CURRENT_TIME)));
    }

    // Exchanges the keys of two modifier rows (indices 0 to 7); true when the server took it.
    bool swapModifierRows(int first, int second) {
        std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> mapping(
            xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection),
                                           nullptr),
            &std::free);
        if (!mapping)
            return false;
        const int perModifier = mapping->keycodes_per_modifier;
        QList<xcb_keycode_t> keycodes(xcb_get_modifier_mapping_keycodes(mapping.get()),
                                      xcb_get_modifier_mapping_keycodes(mapping.get()) +
                                          8 * perModifier);
        for (int slot = 0; slot < perModifier; ++slot)
            std::swap(keycodes[first * perModifier + slot], keycodes[second * perModifier + slot]);
        std::unique_ptr<xcb_set_modifier_mapping_reply_t, decltype(&std::free)> reply(
            xcb_set_modifier_mapping_reply(
                m_connection,
                xcb_set_modifier_mapping(m_connection, quint8(perModifier), keycodes.data()),
                nullptr),
            &std::free);
        return reply && reply->status == XCB_MAPPING_STATUS_SUCCESS;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};
