/*
 * Reads another X11 client's selection over an xcb connection of its own, either blocking or as a
 * coroutine that lets the event loop run. A request starts in begin(), which asks the owner to
 * write its answer into a property of a hidden window; takeEvents() and handle() then move the
 * Conversion from answer, through chunks if the transfer is large, to done. finish() and readNow()
 * differ only in how they wait between these rounds. Events that don't match the conversion at
 * hand are dropped, so conversions have to run one after another.
 */
#include "X11SelectionReader.h"

#include "SystemClock.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>

using namespace std::chrono_literals;

namespace {

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of a reply that xcb allocated with malloc; a null reply gives an empty pointer,
// which callers test for failure.
template<typename T> Reply<T> reply(T* pointer) {
    return Reply<T>(pointer, &std::free);
}

// A request given up on may still be answered after this many later ones.
constexpr int propertyCount = 8;
// The events wake the wait; this only bounds a wake that went astray.
constexpr std::chrono::milliseconds eventCheckInterval{50};

Clock& waitClock() {
    return SystemClock::shared();
}

} // namespace

// The state of one request, from begin() until its step is done. It is a plain value, so a
// coroutine can hold it in its own frame.
struct X11SelectionReader::Conversion {
    enum class Step { answer, chunks, done };

    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    Step step = Step::answer;
    // The end of the step under way, never past `limit`.
    Clock::TimePoint stepDeadline;
    Clock::TimePoint limit;
    // Unset after a refusal, a timeout or a lost connection; set but empty when the owner answered
    // with no bytes.
    std::optional<QByteArray> data;
    QByteArray chunks;
};

X11SelectionReader::X11SelectionReader() {
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even on failure, and that object must be disconnected as
    // well. A null m_connection then marks the reader as unusable, and requests end at once
    // without data.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // Property changes carry the chunks of large transfers.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    for (int i = 0; i < propertyCount; ++i)
        m_properties.append(atom("VERNEL_SELECTION_" + QByteArray::number(i)));
    // Each atom() call waits for a server round trip, so these two are looked up once and kept.
    m_targets = atom("TARGETS");
    m_incremental = atom("INCR");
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

X11SelectionReader::Conversion X11SelectionReader::begin(xcb_atom_t selection, xcb_atom_t target,
                                                         std::chrono::milliseconds timeout,
                                                         Clock::TimePoint deadline) {
    Conversion conversion;
    conversion.selection = selection;
    conversion.target = target;
    conversion.limit = deadline;
    conversion.stepDeadline = std::min(waitClock().now() + timeout, deadline);
    // A conversion that is done from the start keeps finish() and readNow() from touching a null
    // connection.
    if (!m_connection || target == XCB_ATOM_NONE) {
        conversion.step = Conversion::Step::done;
        return conversion;
    }
    // Properties are used in turn (0 to 7, then 0 again), so a late answer to an abandoned request
    // names a different property from the current one and is ignored.
    conversion.property = m_properties[m_nextProperty];
    m_nextProperty = (m_nextProperty + 1) % m_properties.size();
    // Must precede the request: a value left by an earlier transfer would otherwise still be in
    // the property.
    xcb_delete_property(m_connection, m_window, conversion.property);
    xcb_convert_selection(m_connection, m_window, selection, target, conversion.property,
                          XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    return conversion;
}

void X11SelectionReader::takeEvents(Conversion& conversion) {
    while (conversion.step != Conversion::Step::done) {
        xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
        if (!event)
            break;
        handle(conversion, *event);
        std::free(event);
    }
    // Polling returns null both when no event waits and when the connection is broken; without
    // this check a broken one would be waited on until the deadline.
    if (conversion.step != Conversion::Step::done && xcb_connection_has_error(m_connection)) {
        conversion.data.reset();
        conversion.step = Conversion::Step::done;
    }
}

void X11SelectionReader::handle(Conversion& conversion, const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client, as a selection owner's answer is, so it is
    // masked off before comparing.
    const quint8 type = event.response_type & 0x7f;
    if (conversion.step == Conversion::Step::answer && type == XCB_SELECTION_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        if (notify.requestor != m_window || notify.selection != conversion.selection ||
            notify.target != conversion.target ||
            (notify.property != XCB_NONE && notify.property != conversion.property))
            return;
        // Done unless the property announces chunks: a refusal, which names no property, and a
        // failed read both end here with data unset.
        conversion.step = Conversion::Step::done;
        if (notify.property == XCB_NONE)
            return;
        xcb_atom_t answerType = XCB_ATOM_NONE;
        conversion.data = takeProperty(conversion.property, &answerType);
        if (conversion.data && answerType == m_incremental) {
            // A large transfer comes in chunks, each a new value of the property that we delete
            // in turn; an empty chunk ends it.
            conversion.data.reset();
            // Reading the announcement also deleted it, which tells the owner to send the first
            // chunk. All chunks together share the one deadline set here; a new chunk does not
            // extend it.
            conversion.step = Conversion::Step::chunks;
            conversion.stepDeadline =
                std::min(waitClock().now() + incrementalTimeout, conversion.limit);
        }
    } else if (conversion.step == Conversion::Step::chunks && type == XCB_PROPERTY_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        // Our own deletions raise this event too, with another state, and must not be taken for
        // chunks.
        if (notify.window != m_window || notify.atom != conversion.property ||
            notify.state != XCB_PROPERTY_NEW_VALUE)
            return;
        xcb_atom_t chunkType = XCB_ATOM_NONE;
        const std::optional<QByteArray> chunk = takeProperty(conversion.property, &chunkType);
        // Only the empty chunk hands over what was collected; a failed read leaves data unset, so
        // a partial transfer is never returned.
        if (!chunk || chunk->isEmpty()) {
            conversion.step = Conversion::Step::done;
            if (chunk)
                conversion.data = conversion.chunks;
            return;
        }
        conversion.chunks += *chunk;
    }
}

// Ends the conversion without data once its step's time is up.
bool X11SelectionReader::expired(Conversion& conversion) {
    if (waitClock().now() < conversion.stepDeadline)
        return false;
    conversion.data.reset();
    conversion.step = Conversion::Step::done;
    return true;
}

std::optional<QByteArray> X11SelectionReader::takeProperty(xcb_atom_t property, xcb_atom_t* type) {
    // Reads and deletes the property in one request; in a chunked transfer that deletion asks for
    // the next chunk.
    auto value =
        reply(xcb_get_property_reply(m_connection,
                                     xcb_get_property(m_connection, true, m_window, property,
                                                      XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff),
                                     nullptr));
    if (!value)
        return std::nullopt;
    *type = value->type;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(value.get())),
                      xcb_get_property_value_length(value.get()));
}

// The main thread goes on meanwhile: the connection's socket, or the time, wakes the wait.
QCoro::Task<std::optional<QByteArray>> X11SelectionReader::finish(Conversion conversion) {
    if (conversion.step == Conversion::Step::done)
        co_return conversion.data;
    QSocketNotifier readable(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    CancellationSource arrived;
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        // The notifier would keep firing while unread bytes wait on the socket, so it stays off
        // until the loop has taken the events.
        readable.setEnabled(false);
        std::exchange(arrived, CancellationSource()).cancel();
    });
    for (;;) {
        const CancellationToken wake = arrived.token();
        // Comes before the wait because waiting for a reply can move events into xcb's own queue,
        // where the socket no longer signals them.
        takeEvents(conversion);
        if (conversion.step == Conversion::Step::done || expired(conversion))
            break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(conversion.stepDeadline -
                                                                       waitClock().now());
        readable.setEnabled(true);
        // With 1200 ms left this sleeps at most 50 ms; with 0.3 ms left, rounded up, it sleeps 1
        // ms instead of spinning.
        co_await waitClock().sleep(std::clamp(left, 1ms, eventCheckInterval), wake);
    }
    co_return conversion.data;
}

// Blocks the calling thread without running the event loop. A chunked answer swaps the textTimeout
// deadline for one of incrementalTimeout, so the call can outlast textTimeout.
std::optional<QByteArray> X11SelectionReader::readNow(xcb_atom_t selection,
                                                      const QByteArray& target) {
    Conversion conversion = begin(selection, atom(target), textTimeout, Clock::TimePoint::max());
    for (;;) {
        takeEvents(conversion);
        if (conversion.step == Conversion::Step::done || expired(conversion))
            break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(conversion.stepDeadline -
                                                                       waitClock().now());
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&descriptor, 1, int(std::max(left, 1ms).count()));
    }
    return conversion.data;
}

QCoro::Task<std::optional<QList<QByteArray>>>
X11SelectionReader::targets(xcb_atom_t selection, Clock::TimePoint deadline) {
    if (!m_connection)
        co_return std::nullopt;
    auto owner = reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    if (!owner)
        co_return std::nullopt;
    // An empty list means that nobody owns the selection; nullopt means that the targets could not
    // be learned.
    if (owner->owner == XCB_NONE)
        co_return QList<QByteArray>{};
    const std::optional<QByteArray> data =
        co_await finish(begin(selection, m_targets, targetTimeout, deadline));
    if (!data)
        co_return std::nullopt;
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(data->constData());
    const qsizetype count = data->size() / qsizetype(sizeof(xcb_atom_t));
    // All name requests go out before the first reply is awaited, so twenty targets cost about one
    // round trip, not twenty. A name that cannot be fetched is left out.
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (qsizetype i = 0; i < count; ++i)
        cookies.append(xcb_get_atom_name(m_connection, atoms[i]));
    QList<QByteArray> names;
    for (const xcb_get_atom_name_cookie_t cookie : std::as_const(cookies)) {
        auto name = reply(xcb_get_atom_name_reply(m_connection, cookie, nullptr));
        if (name)
            names.append(QByteArray(xcb_get_atom_name_name(name.get()),
                                    xcb_get_atom_name_name_length(name.get())));
    }
    co_return names;
}

QCoro::Task<std::optional<QByteArray>>
X11SelectionReader::read(xcb_atom_t selection, QByteArray target, Clock::TimePoint deadline) {
    co_return co_await finish(begin(selection, atom(target), targetTimeout, deadline));
}
