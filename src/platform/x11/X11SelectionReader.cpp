/*
 * Turns the asynchronous X11 selection protocol into blocking calls. targets() and read() both go
 * through convert(), which asks the owner to write its answer into a property of m_window, waits
 * for the notice in waitForEvent() and collects the bytes with takeProperty(). One window and one
 * property serve every transfer, so requests must run one after another. When the connection
 * fails, m_connection stays null and the lookups return nothing. convert() alone sets m_timedOut,
 * so a call that ends before the request is sent leaves the earlier value standing.
 */
#include "X11SelectionReader.h"

#include <QDeadlineTimer>

#include <cstdlib>
#include <memory>
#include <poll.h>

namespace {

// xcb hands out replies as malloc'ed blocks that the caller must free. A null reply stays null and
// frees nothing.
template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> Reply<T> reply(T* pointer) {
    return Reply<T>(pointer, &std::free);
}

} // namespace

X11SelectionReader::X11SelectionReader() {
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() reports failure through the error state, not through a null pointer, and even
    // a failed connection has to be disconnected.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // Property changes carry the chunks of large transfers.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Never mapped: the window exists to be the requestor and to hold the property that the owner
    // writes.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    m_property = atom("VERNEL_SELECTION");
}

X11SelectionReader::~X11SelectionReader() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

X11SelectionReader& X11SelectionReader::shared() {
    static X11SelectionReader reader;
    return reader;
}

xcb_atom_t X11SelectionReader::atom(const QByteArray& name) {
    if (!m_connection)
        return XCB_ATOM_NONE;
    auto interned = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, uint16_t(name.size()), name.constData()),
        nullptr));
    return interned ? interned->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Waits for the first event that `wanted` accepts; false when the deadline passes first.
bool X11SelectionReader::waitForEvent(const QDeadlineTimer& deadline,
                                      const std::function<bool(xcb_generic_event_t*)>& wanted) {
    // Queued events are drained before poll(), because xcb may already have read them off the
    // socket, where poll() would no longer see them. Events that `wanted` turns down are dropped,
    // and each is freed right after the call, so `wanted` must not keep the pointer.
    while (true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const bool found = wanted(event);
            std::free(event);
            if (found)
                return true;
        }
        if (xcb_connection_has_error(m_connection))
            return false;
        // Leaving at zero also keeps a negative time-out, which would mean waiting forever, away
        // from poll().
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return false;
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&descriptor, 1, int(remaining));
    }
}

std::optional<QByteArray> X11SelectionReader::takeProperty(xcb_atom_t* type) {
    // Reading also deletes the property, which is what tells the owner of a chunked transfer to
    // send the next piece. The length counts 4-byte units, so 0x1fffffff admits 2,147,483,644
    // bytes.
    auto property =
        reply(xcb_get_property_reply(m_connection,
                                     xcb_get_property(m_connection, true, m_window, m_property,
                                                      XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff),
                                     nullptr));
    if (!property)
        return std::nullopt;
    *type = property->type;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(property.get())),
                      xcb_get_property_value_length(property.get()));
}

std::optional<QByteArray> X11SelectionReader::convert(xcb_atom_t selection, xcb_atom_t target) {
    if (!m_connection)
        return std::nullopt;
    xcb_convert_selection(m_connection, m_window, selection, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);

    QDeadlineTimer deadline(timeoutMs);
    bool converted = false;
    const bool answered = waitForEvent(deadline, [&](xcb_generic_event_t* event) {
        // The top bit marks events sent by another client, as an owner's answer is: 31 arrives as
        // 159, and the mask brings it back to 31.
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        // A late answer to an earlier request that timed out may turn up here; one for another
        // selection or target is passed over.
        if (notify->requestor != m_window || notify->selection != selection ||
            notify->target != target)
            return false;
        // No property means that the owner refused. The wait still ends, so a refusal is not
        // counted as a time-out.
        converted = notify->property != XCB_NONE;
        return true;
    });
    m_timedOut = !answered;
    if (!answered || !converted)
        return std::nullopt;

    xcb_atom_t type = XCB_ATOM_NONE;
    std::optional<QByteArray> data = takeProperty(&type);
    static const xcb_atom_t incremental = atom("INCR");
    if (!data || type != incremental)
        return data;

    // A large transfer comes in chunks, each a new value of the property that we delete in
    // turn; an empty chunk ends it.
    QByteArray whole;
    QDeadlineTimer chunks(incrementalTimeoutMs);
    while (true) {
        const bool arrived = waitForEvent(chunks, [&](xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // Our own deletions raise this event too, with another state, and must not pass for a
            // chunk. The event for the INCR value itself came before the selection notice, so the
            // first wait has dropped it.
            return notify->window == m_window && notify->atom == m_property &&
                   notify->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!arrived) {
            m_timedOut = true;
            return std::nullopt;
        }
        const std::optional<QByteArray> chunk = takeProperty(&type);
        if (!chunk)
            return std::nullopt;
        if (chunk->isEmpty())
            return whole;
        whole += *chunk;
    }
}

std::optional<QList<QByteArray>> X11SelectionReader::targets(xcb_atom_t selection) {
    if (!m_connection)
        return std::nullopt;
    auto owner = reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return std::nullopt;
    const std::optional<QByteArray> data = convert(selection, atom("TARGETS"));
    if (!data)
        return std::nullopt;
    // xcb packs 32-bit items into 4 bytes each, so 12 bytes give 3 atoms; an incomplete one at the
    // end is ignored.
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(data->constData());
    const qsizetype count = data->size() / qsizetype(sizeof(xcb_atom_t));
    // All the name requests go out before the first reply is awaited, which saves a round trip for
    // each target.
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (qsizetype i = 0; i < count; ++i)
        cookies.append(xcb_get_atom_name(m_connection, atoms[i]));
    QList<QByteArray> names;
    for (const xcb_get_atom_name_cookie_t cookie : std::as_const(cookies)) {
        auto name = reply(xcb_get_atom_name_reply(m_connection, cookie, nullptr));
        // An atom that the server cannot name is left out, so the list may be shorter than
        // `count`.
        if (name)
            names.append(QByteArray(xcb_get_atom_name_name(name.get()),
                                    xcb_get_atom_name_name_length(name.get())));
    }
    return names;
}

std::optional<QByteArray> X11SelectionReader::read(xcb_atom_t selection, const QByteArray& target) {
    const xcb_atom_t targetAtom = atom(target);
    if (targetAtom == XCB_ATOM_NONE)
        return std::nullopt;
    return convert(selection, targetAtom);
}
