#include "X11SelectionOwner.h"

#include "Logging.h"
#include "X11Connection.h"
#include "X11Windows.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <xcb/xfixes.h>

namespace {

constexpr int answerTimeoutMs = 200;
// A requestor that has not taken the next chunk of a large target for this long has gone.
constexpr int transferIdleMs = 5000;
// Chunks stay well under the request size every server accepts without BIG-REQUESTS.
constexpr qsizetype largestChunk = 256 * 1024 - 1024;

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> Reply<T> reply(T* pointer) {
    return Reply<T>(pointer, &std::free);
}

bool isPlainAscii(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

bool isUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error. The decoder works lazily,
    // so the text must really be built before hasError() means anything.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder(bytes));
    return !decoder.hasError();
}

} // namespace

// Without a connection the constructor stops early: the atoms and the window stay none, and
// isValid() is false from the start.
X11SelectionOwner::X11SelectionOwner(const QByteArray& selection, bool watchOwner, QObject* parent)
    : QObject(parent)
    , m_connection(std::make_unique<X11Connection>(lcClipboard)) {
    xcb_connection_t* c = m_connection->get();
    if (!c)
        return;
    m_connection->setEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
    connect(m_connection.get(), &X11Connection::disconnected, this, [this] {
        if (m_owns)
            loseOwnership();
    });
    // The order of the names must match the indices below.
    const QList<xcb_atom_t> atoms =
        m_connection->atoms({selection, "_VERNEL_SERVER_TIME", "_VERNEL_CLIPBOARD_KEEPER",
                             "TARGETS", "TIMESTAMP", "INCR", "UTF8_STRING"});
    m_selection = atoms[0];
    m_timeProperty = atoms[1];
    m_keeperProperty = atoms[2];
    m_targetsAtom = atoms[3];
    m_timestampAtom = atoms[4];
    m_incrAtom = atoms[5];
    m_utf8Atom = atoms[6];
    m_chunkSize = largestChunk;

    // The window is never mapped. It exists to own the selection and to carry our properties, and
    // its PropertyNotify events are what serverTime() waits for.
    m_window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_connection->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);

    if (watchOwner) {
        // The server speaks XFixes to a client only once it has said which version it knows.
        const quint8 first = m_connection->firstEvent(&xcb_xfixes_id);
        // Without the extension nothing is sent, because XCB shuts a connection down when asked
        // for an extension the server lacks.
        auto version = first ? reply(xcb_xfixes_query_version_reply(
                                   c, xcb_xfixes_query_version(c, 5, 0), nullptr))
                             : Reply<xcb_xfixes_query_version_reply_t>(nullptr, &std::free);
        if (version) {
            // Set only once the version is agreed, since watchesOwner() and handle() take a
            // nonzero value to mean that owner changes are reported.
            m_xfixesFirstEvent = first;
            // An owner can also vanish without a successor, by destroying its window or closing
            // its connection, so those two cases are selected beside the ordinary change.
            xcb_xfixes_select_selection_input(
                c, m_window, m_selection,
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        } else {
            qCWarning(lcClipboard) << "The X server has no XFixes: clipboard changes go unseen";
        }
    }
    xcb_flush(c);

    // The timer is started by writeAnswer() when a large transfer begins, and stops itself when
    // none is left.
    m_transferCheck.setInterval(1000);
    connect(&m_transferCheck, &QTimer::timeout, this, &X11SelectionOwner::dropIdleTransfers);
}

// Defined here because destroying the unique_ptr needs the complete X11Connection type, which the
// header only declares.
X11SelectionOwner::~X11SelectionOwner() = default;

bool X11SelectionOwner::isValid() const {
    return m_connection->isValid() && m_selection != XCB_ATOM_NONE;
}

xcb_timestamp_t X11SelectionOwner::serverTime() {
    if (!isValid())
        return XCB_CURRENT_TIME;
    // An empty append changes nothing but still tells us when the server did it.
    xcb_change_property(m_connection->get(), XCB_PROP_MODE_APPEND, m_window, m_timeProperty,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    const auto notify = m_connection->waitForEvent(answerTimeoutMs, [this](const auto& event) {
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing types.
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        return property.window == m_window && property.atom == m_timeProperty;
    });
    if (!notify) {
        qCWarning(lcClipboard) << "The X server did not tell its time";
        return XCB_CURRENT_TIME;
    }
    return reinterpret_cast<const xcb_property_notify_event_t*>(notify.get())->time;
}

// Targets and atoms are matched by index. A target whose name got no atom is left out, so the
// result can be shorter than the input.
QList<X11SelectionOwner::Target> X11SelectionOwner::intern(const Targets& targets) {
    QList<QByteArray> names;
    for (const PasteboardSnapshot::Entry& target : targets)
        names.append(target.type.toLatin1());
    const QList<xcb_atom_t> atoms = m_connection->atoms(names);
    QList<Target> interned;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (atoms[i] == XCB_ATOM_NONE)
            continue;
        // TEXT is a request for any text encoding: the answer's type names the one it is in.
        xcb_atom_t type = atoms[i];
        // Plain ASCII goes out as STRING, and so does a lone byte E9, which is not valid UTF-8.
        // The bytes C3 A9 are valid and not ASCII, so they go out as UTF8_STRING.
        if (targets[i].type == QLatin1String("TEXT"))
            type = !isPlainAscii(targets[i].data) && isUtf8(targets[i].data)
                       ? m_utf8Atom
                       : xcb_atom_t(XCB_ATOM_STRING);
        interned.append(Target{atoms[i], type, targets[i].data});
    }
    return interned;
}

bool X11SelectionOwner::take(const Targets& targets, xcb_timestamp_t time) {
    if (!isValid())
        return false;
    m_targets = intern(targets);
    xcb_connection_t* c = m_connection->get();
    xcb_set_selection_owner(c, m_window, m_selection, time);
    return confirmOwnership(time);
}

bool X11SelectionOwner::takeOver(const Targets& targets, xcb_timestamp_t time,
                                 xcb_window_t previousOwner) {
    return takeOverIf(targets, time,
                      [previousOwner](xcb_window_t owner) { return owner == previousOwner; });
}

bool X11SelectionOwner::takeOverFromProcess(const Targets& targets, xcb_timestamp_t time,
                                            qint64 process) {
    return takeOverIf(targets, time, [this, process](xcb_window_t owner) {
        return process != 0 && X11Windows::processOfClient(m_connection->get(), owner) == process;
    });
}

bool X11SelectionOwner::takeOverIf(const Targets& targets, xcb_timestamp_t time,
                                   const std::function<bool(xcb_window_t owner)>& mayTakeFrom) {
    if (!isValid())
        return false;
    m_targets = intern(targets);
    xcb_connection_t* c = m_connection->get();
    xcb_grab_server(c);
    auto before =
        reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    if (before && (before->owner == XCB_NONE || mayTakeFrom(before->owner)))
        xcb_set_selection_owner(c, m_window, m_selection, time);
    xcb_ungrab_server(c);
    return confirmOwnership(time);
}

// Whether the server now names our window as the owner; the targets go when it does not.
bool X11SelectionOwner::confirmOwnership(xcb_timestamp_t time) {
    xcb_connection_t* c = m_connection->get();
    // This query also marks a point in the request stream. A loss the server reports before
    // reaching it is skipped by handle(), but then the answer here already names the other owner,
    // so the loss is not missed.
    const auto owner = xcb_get_selection_owner(c, m_selection);
    becameOwner(time, owner.sequence);
    auto answer = reply(xcb_get_selection_owner_reply(c, owner, nullptr));
    // No answer counts as not owning.
    m_owns = answer && answer->owner == m_window;
    if (!m_owns)
        m_targets.clear();
    // Comes after m_owns is settled: a request that arrived along with the reply would be refused
    // by serve() if it were handled earlier.
    m_connection->handleEvents();
    return m_owns;
}

// Both values separate this ownership from earlier ones: `time` is the oldest request time serve()
// accepts, and `ownerRequest` the lowest sequence number at which a SelectionClear counts. With 42
// stored, one numbered 41 is passed over.
void X11SelectionOwner::becameOwner(xcb_timestamp_t time, unsigned int ownerRequest) {
    m_time = time;
    m_ownershipSequence = ownerRequest;
}

qsizetype X11SelectionOwner::bytesHeld() const {
    qsizetype bytes = 0;
    for (const Target& target : m_targets)
        bytes += target.data.size();
    for (const Transfer& transfer : m_transfers)
        bytes += transfer.data.size();
    return bytes;
}

void X11SelectionOwner::clear(xcb_timestamp_t time) {
    if (!isValid())
        return;
    xcb_set_selection_owner(m_connection->get(), XCB_NONE, m_selection, time);
    xcb_flush(m_connection->get());
    // Cleared at once, so the SelectionClear the server sends for our own release does not lead to
    // lost().
    m_owns = false;
    m_targets.clear();
}

xcb_window_t X11SelectionOwner::currentOwner() {
    if (!isValid())
        return XCB_NONE;
    xcb_connection_t* c = m_connection->get();
    auto answer =
        reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    // Reading a reply can also pull events into XCB's queue, where the socket no longer announces
    // them, so the connection is told to look.
    m_connection->handleEventsSoon();
    return answer ? answer->owner : xcb_window_t(XCB_NONE);
}

void X11SelectionOwner::handleEvents() {
    m_connection->handleEvents();
}

void X11SelectionOwner::markAsKeeperOf(qint64 process) {
    if (!isValid())
        return;
    // The property holds 32 bits. isKeeperWindow() narrows its process number in the same way, so
    // the two compare equal.
    const auto value = quint32(process);
    xcb_change_property(m_connection->get(), XCB_PROP_MODE_REPLACE, m_window, m_keeperProperty,
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(m_connection->get());
}

std::optional<bool> X11SelectionOwner::isKeeperWindow(xcb_window_t window, qint64 process) {
    if (!isValid() || window == XCB_NONE)
        return false;
    xcb_connection_t* c = m_connection->get();
    xcb_generic_error_t* error = nullptr;
    auto property = reply(xcb_get_property_reply(
        c, xcb_get_property(c, false, window, m_keeperProperty, XCB_ATOM_CARDINAL, 0, 1), &error));
    m_connection->handleEventsSoon();
    if (error) {
        // A BadWindow error means that the window no longer exists, so whose it was cannot be
        // told. Other errors count as a plain no.
        const bool gone = error->error_code == XCB_WINDOW;
        std::free(error);
        return gone ? std::nullopt : std::optional<bool>(false);
    }
    // A window without the property answers with format 0, and one holding another type with no
    // bytes, so both are refused before the value is read.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
        return false;
    return *static_cast<const quint32*>(xcb_get_property_value(property.get())) == quint32(process);
}

void X11SelectionOwner::handle(const xcb_generic_event_t& event) {
    const quint8 type = event.response_type & 0x7f;
    switch (type) {
    case XCB_SELECTION_REQUEST:
        serve(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        return;
    case XCB_SELECTION_CLEAR: {
        const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
        // Besides naming our selection and window, the event must not be older than the present
        // ownership. Otherwise a late notice of an earlier loss would end a selection just taken
        // again.
        if (m_owns && clear.selection == m_selection && clear.owner == m_window &&
            event.full_sequence >= m_ownershipSequence)
            loseOwnership();
        return;
    }
    case XCB_PROPERTY_NOTIFY:
        sendNextChunk(reinterpret_cast<const xcb_property_notify_event_t&>(event));
        return;
    default:
        break;
    }
    // Extension events get their numbers from the server at run time, so this cannot be a case
    // above. The notify offset is 0, so without the first test a missing XFixes would match type
    // 0.
    if (m_xfixesFirstEvent != 0 && type == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (notify.selection == m_selection)
            emit ownerChanged(notify.owner, notify.selection_timestamp);
    }
}

// Large transfers under way go on to their end: the requestor asked while we owned it.
void X11SelectionOwner::loseOwnership() {
    m_owns = false;
    m_targets.clear();
    // Emitted last: a receiver sees owns() false, and if it calls take() at once its new targets
    // are not cleared afterwards.
    emit lost();
}

// Every request gets a SelectionNotify, also a refused one, whose property is none. Without it the
// requestor would wait for an answer that never comes.
void X11SelectionOwner::serve(const xcb_selection_request_event_t& request) {
    // Clients from before the ICCCM name no property: the target's name serves as one.
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    bool answered = false;
    // A request stamped before we took the selection was meant for an earlier owner. With m_time
    // 5000, one of 4990 is refused and one of 5000 served.
    const bool current = request.time == XCB_CURRENT_TIME || request.time >= m_time;
    if (m_owns && request.selection == m_selection && request.owner == m_window && current) {
        xcb_connection_t* c = m_connection->get();
        if (request.target == m_targetsAtom) {
            QList<xcb_atom_t> atoms{m_targetsAtom, m_timestampAtom};
            for (const Target& target : std::as_const(m_targets))
                atoms.append(target.atom);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.constData());
            answered = true;
        } else if (request.target == m_timestampAtom) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_INTEGER, 32, 1, &m_time);
            answered = true;
        } else {
            for (const Target& target : std::as_const(m_targets)) {
                // The first match is served, so of two entries with the same type the earlier one
                // wins.
                if (target.atom == request.target) {
                    answered = writeAnswer(request.requestor, property, target);
                    break;
                }
            }
        }
    }
    // The event goes on the wire as 32 bytes, longer than the structure.
    char wire[32] = {};
    auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(wire);
    notify->response_type = XCB_SELECTION_NOTIFY;
    notify->time = request.time;
    notify->requestor = request.requestor;
    notify->selection = request.selection;
    notify->target = request.target;
    notify->property = answered ? property : xcb_atom_t(XCB_NONE);
    // Sent after the property is written: the server keeps the order of our requests, so the data
    // is in place when the requestor reads it.
    xcb_send_event(m_connection->get(), false, request.requestor, XCB_EVENT_MASK_NO_EVENT, wire);
    xcb_flush(m_connection->get());
}

bool X11SelectionOwner::writeAnswer(xcb_window_t requestor, xcb_atom_t property,
                                    const Target& target) {
    xcb_connection_t* c = m_connection->get();
    // The limit is 261120 bytes: data of exactly that size still goes in one write, and one byte
    // more starts a chunked transfer.
    if (target.data.size() <= m_chunkSize) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, target.type, 8,
                            uint32_t(target.data.size()), target.data.constData());
        return true;
    }
    // Too large for one request: announce the size, then one chunk each time the requestor
    // deletes the property, and an empty one at the end.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the size is announced, or the requestor's first deletion could go unseen and
    // the transfer never start. Event masks are kept per client, so the requestor's own selection
    // on its window is untouched.
    xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &events);
    const auto size = uint32_t(qMin<qsizetype>(target.data.size(), 0xffffffff));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, m_incrAtom, 32, 1, &size);
    // The transfer holds its own reference to the bytes, so it can finish after m_targets is
    // cleared or replaced.
    m_transfers.append(
        {requestor, property, target.type, target.data, 0, QDeadlineTimer(transferIdleMs)});
    if (!m_transferCheck.isActive())
        m_transferCheck.start();
    return true;
}

// Each deletion moves one transfer on by one chunk. For 600000 bytes, the deletion of the
// announcement brings 261120, the next two bring 261120 and 77760, and the fourth brings the empty
// chunk that ends it.
void X11SelectionOwner::sendNextChunk(const xcb_property_notify_event_t& notify) {
    // Our own writes to the property are reported as well, as new values. Answering those would
    // overwrite a chunk before it is read.
    if (notify.state != XCB_PROPERTY_DELETE)
        return;
    for (qsizetype i = 0; i < m_transfers.size(); ++i) {
        Transfer& transfer = m_transfers[i];
        if (transfer.requestor != notify.window || transfer.property != notify.atom)
            continue;
        xcb_connection_t* c = m_connection->get();
        const qsizetype length = qMin(m_chunkSize, transfer.data.size() - transfer.sent);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                            transfer.type, 8, uint32_t(length),
                            transfer.data.constData() + transfer.sent);
        transfer.sent += length;
        transfer.idle.setRemainingTime(transferIdleMs);
        if (length == 0) {
            // Copied out because removeAt() leaves `transfer` dangling.
            const xcb_window_t requestor = transfer.requestor;
            m_transfers.removeAt(i);
            // The event mask covers the whole window, so it stays while another property of the
            // same requestor is still being filled.
            const bool stillServed = std::any_of(
                m_transfers.cbegin(), m_transfers.cend(),
                [requestor](const Transfer& other) { return other.requestor == requestor; });
            if (!stillServed) {
                const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
                xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &none);
            }
        }
        xcb_flush(c);
        return;
    }
}

// Dropping a transfer frees its hold on the data and tells the requestor nothing. A deletion that
// comes later finds no match in sendNextChunk() and is ignored.
void X11SelectionOwner::dropIdleTransfers() {
    m_transfers.removeIf([](const Transfer& transfer) {
        if (!transfer.idle.hasExpired())
            return false;
        qCDebug(lcClipboard) << "A requestor left a large transfer unfinished";
        return true;
    });
    if (m_transfers.isEmpty())
        m_transferCheck.stop();
}
