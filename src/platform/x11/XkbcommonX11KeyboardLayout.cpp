/*
 * Follows the X server's core keyboard and answers queries through an XkbKeymapLayout. The event
 * filter only marks the keymap or group as stale and starts a timer; the next query or the timer,
 * whichever comes first, applies the change. The timer alone then raises the revision and calls
 * the handler, so work on the server is kept out of the filter.
 */
#include "XkbcommonX11KeyboardLayout.h"

#include "Logging.h"
#include "XcbXkb.h"
#include "XkbKeymapLayout.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTimer>

#include <xkbcommon/xkbcommon-x11.h>

namespace {

// Only group parts are watched, so pressing Shift or another plain modifier reports no change.
constexpr uint16_t groupStateParts = XCB_XKB_STATE_PART_GROUP_STATE |
                                     XCB_XKB_STATE_PART_GROUP_BASE |
                                     XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

constexpr uint16_t keymapParts =
    XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
    XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
    XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;

// The header that every XKB event starts with.
struct XkbEventHeader {
    // Events are cast to this type, so the order and widths must match the wire format: deviceID
    // sits at byte 8, after 1 + 1 + 2 + 4 bytes.
    uint8_t response_type;
    uint8_t xkbType;
    uint16_t sequence;
    xcb_timestamp_t time;
    uint8_t deviceID;
};

} // namespace

struct XkbcommonX11KeyboardLayout::Private final : QAbstractNativeEventFilter {
    xcb_connection_t* connection = nullptr;
    xkb_context* context = nullptr;
    int32_t deviceId = -1;
    uint8_t firstXkbEvent = 0;
    std::unique_ptr<XkbKeymapLayout> layout;

    // Both flags are set by the event filter and cleared when the change is applied; pendingGroup
    // counts only while groupStale is set.
    bool keymapStale = false;
    bool groupStale = false;
    quint32 pendingGroup = 0;
    QTimer changeTimer;
    quint64 revision = 0;
    std::function<void()> handler;

    ~Private() override {
        // The filter is installed only when connection is set, and the application object may
        // already be gone here.
        if (connection && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        layout.reset();
        if (context)
            xkb_context_unref(context);
    }

    bool connect();
    bool selectEvents();
    void readKeymap();
    void applyPendingChanges();
    void reportChange();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};

bool XkbcommonX11KeyboardLayout::Private::connect() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* candidate = x11->connection();
    if (!xkb_x11_setup_xkb_extension(
            candidate, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstXkbEvent, nullptr)) {
        qCWarning(lcApp, "Le serveur X n'offre pas l'extension XKB");
        return false;
    }
    deviceId = xkb_x11_get_core_keyboard_device_id(candidate);
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (deviceId < 0 || !context)
        return false;
    // Set only now, so that a failure above leaves connection null and isAvailable() false.
    connection = candidate;
    // Events are selected before the keymap is read: a change that lands between the two still
    // brings an event, where the other order would miss it.
    if (!selectEvents())
        qCWarning(lcApp, "Les changements de disposition du clavier ne seront pas suivis");
    readKeymap();
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

// Adds our events to the selection of the connection that Qt shares with us: only the bits named
// in the affect masks change, so Qt's own selection stays as it was.
bool XkbcommonX11KeyboardLayout::Private::selectEvents() {
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = groupStateParts;
    details.stateDetails = groupStateParts;
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                            XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    // The two zeros clear nothing and select no event type in full. Map parts go in the mask
    // arguments, while the other two event types take theirs from details.
    const xcb_void_cookie_t cookie =
        xcb_xkb_select_events_aux_checked(connection, xcb_xkb_device_spec_t(deviceId), events, 0, 0,
                                          keymapParts, keymapParts, &details);
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    free(error);
    return error == nullptr;
}

void XkbcommonX11KeyboardLayout::Private::readKeymap() {
    keymapStale = false;
    groupStale = false;
    // Dropped first, so a failed read leaves no layout rather than an outdated one: character()
    // then gives nullopt until a later read succeeds.
    layout.reset();
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context, connection, deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return;
    quint32 group = 0;
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap, connection, deviceId)) {
        group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    layout = std::make_unique<XkbKeymapLayout>(keymap, group);
    xkb_keymap_unref(keymap);
}

void XkbcommonX11KeyboardLayout::Private::applyPendingChanges() {
    // A keymap read also fetches the current group and clears groupStale, so it covers both
    // changes and pendingGroup is not used.
    if (keymapStale) {
        readKeymap();
    } else if (groupStale) {
        groupStale = false;
        if (layout)
            layout->setGroup(pendingGroup);
    }
}

void XkbcommonX11KeyboardLayout::Private::reportChange() {
    // A query may already have applied the change; the revision still grows, as the handler has
    // not been told yet.
    applyPendingChanges();
    ++revision;
    if (handler)
        handler();
}

bool XkbcommonX11KeyboardLayout::Private::nativeEventFilter(const QByteArray& eventType,
                                                            void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by a client and is masked off. XKB events share one code,
    // firstXkbEvent, and are told apart by xkbType.
    if ((event->response_type & 0x7F) != firstXkbEvent)
        return false;
    const auto* header = reinterpret_cast<const XkbEventHeader*>(event);
    if (header->deviceID != deviceId)
        return false;
    switch (header->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        keymapStale = true;
        break;
    case XCB_XKB_STATE_NOTIFY: {
        const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        if (!(state->changed & groupStateParts))
            return false;
        pendingGroup = state->group;
        groupStale = true;
        break;
    }
    default:
        return false;
    }
    // Restarting the zero-interval, single-shot timer merges a burst: three events handled before
    // it fires give one revision step and one handler call.
    changeTimer.start();
    return false; // Qt keeps its own keyboard up to date from the same events.
}

XkbcommonX11KeyboardLayout::XkbcommonX11KeyboardLayout()
    : d(std::make_unique<Private>()) {
    d->changeTimer.setSingleShot(true);
    d->changeTimer.setInterval(0);
    QObject::connect(&d->changeTimer, &QTimer::timeout, [this] { d->reportChange(); });
    d->connect();
}

XkbcommonX11KeyboardLayout::~XkbcommonX11KeyboardLayout() = default;

std::optional<QString> XkbcommonX11KeyboardLayout::character(quint32 keyCode) const {
    // A query made before the timer fires must already see the new layout.
    d->applyPendingChanges();
    if (!d->layout)
        return std::nullopt;
    return d->layout->character(keyCode);
}

bool XkbcommonX11KeyboardLayout::isAvailable() const {
    return d->connection != nullptr;
}

quint64 XkbcommonX11KeyboardLayout::revision() const {
    return d->revision;
}

void XkbcommonX11KeyboardLayout::setChangeHandler(std::function<void()> handler) {
    d->handler = std::move(handler);
}
