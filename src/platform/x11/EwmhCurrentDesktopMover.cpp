/*
 * Asks the window manager to bring a window to the desktop in use. The current desktop is read
 * from the root window and the window's own from the window itself; a client message goes to the
 * root only if they differ. Each lookup is a blocking round trip, and a failed one ends the
 * attempt quietly, except that a window without a known desktop is still moved.
 */
#include "EwmhCurrentDesktopMover.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFF;
constexpr quint32 sourceIsApplication = 1;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Creates the atom if the server lacks it, so XCB_ATOM_NONE here means that the request failed.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<quint32> cardinal(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // A property that is missing or of another type comes back without a usable value, so format
    // and length are checked before the four bytes are read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

void EwmhCurrentDesktopMover::moveToCurrentDesktop(QWindow& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // winId() would create the native window if there were none yet, so a window without a handle
    // is left alone.
    if (!x11 || !window.handle())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto client = xcb_window_t(window.winId());
    const xcb_window_t root = rootOf(connection, client);
    const xcb_atom_t currentDesktopAtom = atom(connection, "_NET_CURRENT_DESKTOP");
    const xcb_atom_t windowDesktopAtom = atom(connection, "_NET_WM_DESKTOP");
    if (root == XCB_WINDOW_NONE || currentDesktopAtom == XCB_ATOM_NONE ||
        windowDesktopAtom == XCB_ATOM_NONE)
        return;
    const std::optional<quint32> current = cardinal(connection, root, currentDesktopAtom);
    if (!current)
        return;
    const std::optional<quint32> windowDesktop = cardinal(connection, client, windowDesktopAtom);
    // With desktop 2 current, a window on 2 or on all desktops stays as it is, while one on 0 is
    // sent a request for 2.
    if (windowDesktop && (*windowDesktop == *current || *windowDesktop == allDesktops))
        return;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = client;
    message.type = windowDesktopAtom;
    message.data.data32[0] = *current;
    message.data.data32[1] = sourceIsApplication;
    // Window managers listen on the root window with these two masks; the message is a request
    // they may decline.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // xcb only queues the request; without the flush it could sit in the buffer indefinitely.
    xcb_flush(connection);
}
