#include "X11HotKeyCenter.h"

#include "KeyCodeTable.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

// X protocol error codes.
constexpr qint32 badValue = 2;
constexpr qint32 badAccess = 10;

// XKB event kinds, in the second byte of an XKB event.
constexpr quint8 xkbNewKeyboardNotify = 0;
constexpr quint8 xkbMapNotify = 1;

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

quint8 extensionValue(xcb_connection_t* connection, const char* name, bool firstEvent) {
    const auto cookie = xcb_query_extension(connection, quint16(qstrlen(name)), name);
    Reply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(connection, cookie, nullptr),
                                             &std::free);
    if (!reply || !reply->present)
        return 0;
    return firstEvent ? reply->first_event : reply->major_opcode;
}

// Raw key events reach a root-window listener whatever grab is active, and the server's
// auto-repeat makes none: they tell a physical press from a repeat of a held key.
bool selectRawKeyEvents(xcb_connection_t* connection, xcb_window_t root, bool select) {
    struct {
        xcb_input_event_mask_t header;
        quint32 bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           select ? quint32(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                            XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE)
                  : 0u};
    const auto cookie = xcb_input_xi_select_events_checked(connection, root, 1, &mask.header);
    Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie), &std::free);
    return !error;
}

HotKeyError errorFor(const xcb_generic_error_t& error) {
    if (error.error_code == badAccess)
        return HotKeyError::alreadyTaken();
    return HotKeyError::registrationFailed(error.error_code);
}

} // namespace

X11HotKeyCenter::X11HotKeyCenter(QObject* parent)
    : QObject(parent) {}

X11HotKeyCenter::~X11HotKeyCenter() {
    // Qt's X connection goes with the application.
    if (!m_handlerInstalled || !qGuiApp)
        return;
    unregisterAll();
    if (m_tracksPhysicalPresses)
        selectRawKeyEvents(m_connection, m_root, false);
    qGuiApp->removeNativeEventFilter(this);
}

Result<void, HotKeyError> X11HotKeyCenter::installHandlerIfNeeded() {
    if (m_handlerInstalled)
        return {};
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return fail(HotKeyError::registrationFailed(noDisplayStatus));
    m_connection = x11->connection();
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_masks = X11ModifierMasks::read(m_connection);
    m_xkbFirstEvent = extensionValue(m_connection, "XKEYBOARD", true);
    m_xinputOpcode = extensionValue(m_connection, "XInputExtension", false);
    m_tracksPhysicalPresses = m_xinputOpcode != 0 && selectRawKeyEvents(m_connection, m_root, true);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_handlerInstalled = true;
    return {};
}

Result<void, HotKeyError> X11HotKeyCenter::registerHotKey(quint32 keyCode,
                                                          KeyCombination::Modifiers modifiers,
                                                          Action action) {
    if (auto installed = installHandlerIfNeeded(); !installed)
        return installed;
    const auto xKeycode = KeyCodeTable::xKeycode(keyCode);
    if (!xKeycode)
        return fail(HotKeyError::registrationFailed(badValue));
    Registration registration{*xKeycode, modifiers, std::move(action)};
    if (auto grabbed = grab(registration); !grabbed)
        return grabbed;
    m_registrations.insert(m_nextIdentifier++, std::move(registration));
    return {};
}

void X11HotKeyCenter::unregisterAll() {
    for (const Registration& registration : std::as_const(m_registrations))
        ungrab(registration);
    m_registrations.clear();
    if (m_connection)
        xcb_flush(m_connection);
}

void X11HotKeyCenter::setLostHandler(LostHandler handler) {
    m_lostHandler = std::move(handler);
}

void X11HotKeyCenter::fire(quint32 identifier) {
    const auto found = m_registrations.constFind(identifier);
    if (found == m_registrations.cend())
        return;
    // A copy: the action may unregister its own hot key.
    const Action action = found->action;
    if (action)
        action();
}

Result<void, HotKeyError> X11HotKeyCenter::grab(const Registration& registration) {
    const quint16 state = m_masks.stateFor(registration.modifiers);
    const QList<quint16> variants = m_masks.lockVariants();
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 variant : variants) {
        cookies << xcb_grab_key_checked(m_connection, 0, m_root, quint16(state | variant),
                                        xcb_keycode_t(registration.xKeycode), XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    }
    std::optional<HotKeyError> failure;
    QList<quint16> grabbed;
    for (qsizetype index = 0; index < cookies.size(); ++index) {
        Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookies[index]),
                                         &std::free);
        if (!error)
            grabbed << variants[index];
        else if (!failure)
            failure = errorFor(*error);
    }
    if (!failure)
        return {};
    for (const quint16 variant : std::as_const(grabbed)) {
        xcb_ungrab_key(m_connection, xcb_keycode_t(registration.xKeycode), m_root,
                       quint16(state | variant));
    }
    xcb_flush(m_connection);
    return fail(*failure);
}

void X11HotKeyCenter::ungrab(const Registration& registration) {
    const quint16 state = m_masks.stateFor(registration.modifiers);
    for (const quint16 variant : m_masks.lockVariants()) {
        xcb_ungrab_key(m_connection, xcb_keycode_t(registration.xKeycode), m_root,
                       quint16(state | variant));
    }
}

bool X11HotKeyCenter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS) {
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        return press->event == m_root && handlePress(*press);
    }
    if (type == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (m_tracksPhysicalPresses && generic->extension == m_xinputOpcode) {
            const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
            if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS)
                m_physicalPresses.insert(raw->detail);
            else if (generic->event_type == XCB_INPUT_RAW_KEY_RELEASE)
                m_physicalPresses.remove(raw->detail);
        }
        return false;
    }
    if (type == XCB_MAPPING_NOTIFY) {
        renewGrabsLater();
        return false;
    }
    if (m_xkbFirstEvent != 0 && type == m_xkbFirstEvent) {
        const quint8 xkbType = reinterpret_cast<const quint8*>(event)[1];
        if (xkbType == xkbNewKeyboardNotify || xkbType == xkbMapNotify)
            renewGrabsLater();
    }
    return false;
}

bool X11HotKeyCenter::handlePress(const xcb_key_press_event_t& press) {
    const quint16 state = press.state & ~m_masks.ignoredState();
    for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it) {
        if (it->xKeycode != press.detail || m_masks.stateFor(it->modifiers) != state)
            continue;
        // The grab that this press activated would hold the keyboard until the key comes up.
        // The round trip makes sure the server has let go before the action sends any key.
        xcb_ungrab_keyboard(m_connection, press.time);
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        if (m_tracksPhysicalPresses && !m_physicalPresses.remove(press.detail))
            return true;
        fire(it.key());
        return true;
    }
    return false;
}

void X11HotKeyCenter::renewGrabsLater() {
    if (m_renewalPending)
        return;
    m_renewalPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_renewalPending = false;
            renewGrabs();
        },
        Qt::QueuedConnection);
}

void X11HotKeyCenter::renewGrabs() {
    const X11ModifierMasks masks = X11ModifierMasks::read(m_connection);
    if (masks == m_masks)
        return;
    for (const Registration& registration : std::as_const(m_registrations))
        ungrab(registration);
    m_masks = masks;
    QList<HotKeyError> lost;
    for (auto it = m_registrations.begin(); it != m_registrations.end();) {
        if (auto grabbed = grab(*it); !grabbed) {
            lost << grabbed.error();
            it = m_registrations.erase(it);
        } else {
            ++it;
        }
    }
    xcb_flush(m_connection);
    if (m_lostHandler) {
        for (const HotKeyError& error : std::as_const(lost))
            m_lostHandler(error);
    }
}
