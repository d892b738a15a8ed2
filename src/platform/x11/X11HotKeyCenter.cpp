#include "X11HotKeyCenter.h"

#include "KeyCodeTable.h"
#include "Logging.h"
#include "X11KeyboardMapping.h"
#include "XcbXkb.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xinput.h>

namespace {

// X protocol error codes.
constexpr qint32 badValue = 2;
constexpr qint32 badAccess = 10;

// XKB event kinds, in the second byte of an XKB event.
constexpr quint8 xkbNewKeyboardNotify = 0;
constexpr quint8 xkbMapNotify = 1;

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Every center of the process shares Qt's connection, hence one XI selection on the root window:
// it stays on while any of them holds a key.
int rawKeyReleaseListeners = 0;

// Raw key events reach a root-window listener whatever grab is active, and the server's
// auto-repeat makes none: the raw release of a held hot key tells its end, while the grabbed
// presses that come before it are repeats. Listening lasts only while a hot key is held, so that
// the keys typed in other applications do not wake us.
void selectRawKeyReleases(xcb_connection_t* connection, xcb_window_t root, bool select) {
    struct {
        xcb_input_event_mask_t header;
        quint32 bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           select ? quint32(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE) : 0u};
    xcb_input_xi_select_events(connection, root, 1, &mask.header);
    xcb_flush(connection);
}

bool serverOffersXInput2(xcb_connection_t* connection, xcb_window_t root) {
    Reply<xcb_input_xi_get_selected_events_reply_t> reply(
        xcb_input_xi_get_selected_events_reply(
            connection, xcb_input_xi_get_selected_events(connection, root), nullptr),
        &std::free);
    return reply != nullptr;
}

quint8 extensionOpcode(xcb_connection_t* connection, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present ? data->major_opcode : 0;
}

quint8 extensionFirstEvent(xcb_connection_t* connection, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present ? data->first_event : 0;
}

bool keymapHasKey(const xcb_query_keymap_reply_t* keymap, quint8 xKeycode) {
    return keymap && (keymap->keys[xKeycode / 8] & (1 << (xKeycode % 8))) != 0;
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
    for (const HoldCheck& check : std::as_const(m_holdChecks))
        xcb_discard_reply(m_connection, check.keymapSequence);
    qGuiApp->removeNativeEventFilter(this);
}

Result<void, HotKeyError> X11HotKeyCenter::installHandlerIfNeeded() {
    if (m_handlerInstalled)
        return {};
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        qCWarning(lcHotKeys, "Pas de connexion X : aucun raccourci global possible");
        return fail(HotKeyError::registrationFailed(noDisplayStatus));
    }
    m_connection = x11->connection();
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const std::optional<X11KeyboardMapping> mapping = X11KeyboardMapping::fetch(m_connection);
    m_masks = X11ModifierMasks::read(mapping);
    m_tapCanceller = XTestModifierTapCanceller::read(m_connection, mapping, m_masks);
    if (!m_tapCanceller.hasXTest())
        qCWarning(lcHotKeys, "Pas de XTest : l'Alt d'un raccourci peut ouvrir le menu de "
                             "l'application en front");
    m_xkbFirstEvent = extensionFirstEvent(m_connection, &xcb_xkb_id);
    m_xinputOpcode = extensionOpcode(m_connection, &xcb_input_id);
    m_tellsRepeats = m_xinputOpcode != 0 && serverOffersXInput2(m_connection, m_root);
    if (!m_tellsRepeats)
        qCWarning(lcHotKeys,
                  "Pas de XInput 2 : les répétitions d'un raccourci maintenu le relancent");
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
    if (auto grabbed = grab(registration); !grabbed) {
        qCDebug(lcHotKeys).noquote() << "Saisie de touche refusée :" << grabbed.error().logText();
        return grabbed;
    }
    // A key still down from before (the press that recorded the shortcut) repeats into the new
    // grab: those repeats must not run the action.
    if (m_tellsRepeats && isDownNow(quint8(registration.xKeycode)))
        startHolding(quint8(registration.xKeycode));
    m_registrations.insert(m_nextIdentifier++, std::move(registration));
    return {};
}

void X11HotKeyCenter::unregisterAll() {
    for (const Registration& registration : std::as_const(m_registrations))
        ungrab(registration);
    m_registrations.clear();
    stopHoldingKeysWithoutRegistration();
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
    if (type == XCB_KEY_RELEASE) {
        // The server keeps raw events from the client whose grab is active: a key released while
        // a repeat's grab lasts comes as this core release, as does the release that the
        // auto-repeat puts before each repeat.
        const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event);
        if (release->event == m_root && m_heldKeys.contains(release->detail))
            checkHoldLater(release->detail, std::nullopt);
        return false;
    }
    if (type == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (m_listensToRawKeys && generic->extension == m_xinputOpcode &&
            generic->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            const auto* raw = reinterpret_cast<const xcb_input_raw_key_release_event_t*>(event);
            stopHolding(quint8(raw->detail));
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

// Runs inside Qt's X event filter: it only lets go of the keyboard, records the press and queues
// the rest, since the action may wait on other processes.
bool X11HotKeyCenter::handlePress(const xcb_key_press_event_t& press) {
    const quint16 state = press.state & ~m_masks.ignoredState();
    for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it) {
        if (it->xKeycode != press.detail || m_masks.stateFor(it->modifiers) != state)
            continue;
        // The grab that this press activated would hold the keyboard until the key comes up.
        xcb_ungrab_keyboard(m_connection, press.time);
        if (m_tellsRepeats && m_heldKeys.contains(press.detail)) {
            xcb_flush(m_connection);
            return true;
        }
        if (m_tellsRepeats)
            startHolding(press.detail);
        checkHoldLater(press.detail, it.key());
        return true;
    }
    return false;
}

// Asked after the selection of raw events: a key released before the server saw the selection
// shows up here, and a repeat's release and press, which the server makes at once, do not.
void X11HotKeyCenter::checkHoldLater(quint8 xKeycode, std::optional<quint32> identifier) {
    const auto keymap = xcb_query_keymap(m_connection);
    xcb_flush(m_connection);
    m_holdChecks.append({identifier, xKeycode, keymap.sequence});
    QMetaObject::invokeMethod(this, &X11HotKeyCenter::finishHoldCheck, Qt::QueuedConnection);
}

void X11HotKeyCenter::finishHoldCheck() {
    if (m_holdChecks.isEmpty())
        return;
    const HoldCheck check = m_holdChecks.takeFirst();
    // The reply also means that the server has let go of the keyboard before the action sends
    // any key.
    Reply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_connection, xcb_query_keymap_cookie_t{check.keymapSequence},
                               nullptr),
        &std::free);
    if (!keymapHasKey(keymap.get(), check.xKeycode))
        stopHolding(check.xKeycode);
    if (!check.identifier)
        return;
    if (keymap)
        cancelModifierTap(*check.identifier, *keymap);
    fire(*check.identifier);
}

void X11HotKeyCenter::cancelModifierTap(quint32 identifier,
                                        const xcb_query_keymap_reply_t& keymap) {
    const auto found = m_registrations.constFind(identifier);
    if (found != m_registrations.cend())
        m_tapCanceller.cancelTap(m_connection, found->modifiers, keymap);
}

bool X11HotKeyCenter::isDownNow(quint8 xKeycode) {
    Reply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr), &std::free);
    return keymapHasKey(keymap.get(), xKeycode);
}

void X11HotKeyCenter::startHolding(quint8 xKeycode) {
    m_heldKeys.insert(xKeycode);
    listenToRawKeyReleases(true);
}

void X11HotKeyCenter::stopHolding(quint8 xKeycode) {
    if (m_heldKeys.remove(xKeycode) && m_heldKeys.isEmpty())
        listenToRawKeyReleases(false);
}

void X11HotKeyCenter::stopHoldingKeysWithoutRegistration() {
    const QSet<quint8> held = m_heldKeys;
    for (const quint8 xKeycode : held) {
        const bool registered = std::any_of(m_registrations.cbegin(), m_registrations.cend(),
                                            [xKeycode](const Registration& registration) {
                                                return registration.xKeycode == xKeycode;
                                            });
        if (!registered)
            stopHolding(xKeycode);
    }
}

void X11HotKeyCenter::listenToRawKeyReleases(bool listen) {
    if (listen == m_listensToRawKeys)
        return;
    m_listensToRawKeys = listen;
    if (listen && rawKeyReleaseListeners++ == 0)
        selectRawKeyReleases(m_connection, m_root, true);
    else if (!listen && --rawKeyReleaseListeners == 0)
        selectRawKeyReleases(m_connection, m_root, false);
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
    const std::optional<X11KeyboardMapping> mapping = X11KeyboardMapping::fetch(m_connection);
    const X11ModifierMasks masks = X11ModifierMasks::read(mapping);
    // A layout option may give the Ctrl keys another role without moving a modifier.
    m_tapCanceller = XTestModifierTapCanceller::read(m_connection, mapping, masks);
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
    stopHoldingKeysWithoutRegistration();
    xcb_flush(m_connection);
    for (const HotKeyError& error : std::as_const(lost)) {
        qCDebug(lcHotKeys).noquote()
            << "Saisie perdue après un changement de clavier :" << error.logText();
        if (m_lostHandler)
            m_lostHandler(error);
    }
}
