/*
 * Each lookup sends an xcb request and blocks until its reply arrives, then hands back a plain
 * value. Replies go through `reply()`, which frees them on every return path. A null connection, a
 * failed request or a malformed answer ends as 0, `XCB_ATOM_NONE` or an empty string, so callers
 * test the value and get no error. Process lookups try the X-Resource extension first and read a
 * window property when that yields 0.
 */
#include "X11Windows.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <xcb/res.h>

namespace {

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb allocates replies with malloc and leaves them to the caller, hence `std::free` as the
// deleter. A failed request gives a null pointer, which callers must test before use.
template<typename T> Reply<T> reply(T* pointer) {
    return Reply<T>(pointer, &std::free);
}

// The ids of the kinds in `mask` that X-Resource gives of the client that created `window`; 0 for
// each that the server gives none of.
struct ResourceIds {
    quint32 client = 0;
    qint32 process = 0;
};

ResourceIds idsFromResourceExtension(xcb_connection_t* c, xcb_window_t window, uint32_t mask) {
    ResourceIds found;
    // This data belongs to the connection's cache, so it must not be wrapped in `reply()` or
    // freed.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (!extension || !extension->present)
        return found;
    xcb_res_client_id_spec_t spec{window, mask};
    auto ids =
        reply(xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
    if (!ids)
        return found;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        const uint32_t kind = it.data->spec.mask;
        if ((kind & XCB_RES_CLIENT_ID_MASK_CLIENT_XID) && found.client == 0)
            found.client = it.data->spec.client;
        // The length counts 32-bit values; checking it keeps an entry without a value from being
        // read past its end.
        if ((kind & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && found.process == 0 &&
            xcb_res_client_id_value_value_length(it.data) >= 1)
            found.process = qint32(*xcb_res_client_id_value_value(it.data));
    }
    return found;
}

qint32 processFromWindowProperty(xcb_connection_t* c, xcb_window_t window) {
    auto property = reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, false, window, X11Windows::atom("_NET_WM_PID"),
                                                XCB_ATOM_CARDINAL, 0, 1),
                               nullptr));
    // The length here is in bytes, so 4 means one 32-bit value. A missing property has format 0,
    // and one of another type comes back without its value.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
        return 0;
    return qint32(*static_cast<const quint32*>(xcb_get_property_value(property.get())));
}

} // namespace

namespace X11Windows {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow() {
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    const xcb_setup_t* setup = xcb_get_setup(c);
    return xcb_setup_roots_iterator(setup).data->root;
}

xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    // With `false` for only-if-exists, the server creates a name it does not know yet.
    auto interned = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, false, uint16_t(qstrlen(name)), name), nullptr));
    return interned ? interned->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t activeWindow() {
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    // Interned once and kept; being after the null check, a call without a connection does not
    // store `XCB_ATOM_NONE` for good.
    static const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
    auto property = reply(xcb_get_property_reply(
        c, xcb_get_property(c, false, rootWindow(), active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
}

qint32 processOfWindow(xcb_window_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == 0)
        return 0;
    if (const qint32 pid = processOfClient(c, window))
        return pid;
    return processFromWindowProperty(c, window);
}

quint32 clientOfWindow(xcb_window_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == 0)
        return 0;
    return idsFromResourceExtension(c, window, XCB_RES_CLIENT_ID_MASK_CLIENT_XID).client;
}

qint32 processOfClient(xcb_connection_t* c, xcb_window_t window) {
    if (!c || window == 0)
        return 0;
    return idsFromResourceExtension(c, window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID).process;
}

QString windowClass(xcb_window_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == 0)
        return {};
    // The 256 counts 32-bit units, so up to 1024 bytes are read.
    auto property = reply(xcb_get_property_reply(
        c, xcb_get_property(c, false, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr));
    if (!property || property->format != 8)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(property.get()));
    // The explicit length keeps the NULs: the 12 bytes "xterm", NUL, "XTerm", NUL become 12
    // characters, the last one included.
    return QString::fromLatin1(bytes, xcb_get_property_value_length(property.get())).toLower();
}

} // namespace X11Windows
