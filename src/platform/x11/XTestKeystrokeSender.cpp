/*
 * Fakes key chords through XTEST, tells which modifier keys are down, and signals the next key
 * release. Each chord looks its key codes up in a new Keyboard, so it follows a layout switch.
 * Chords and the held-key query use Qt's connection, while release watching opens its own on first
 * use. A watch serves once: nextKeyRelease() arms it, handle() disarms it and cancels the token
 * that the waiters hold, and a later call arms it again.
 */
#include "XTestKeystrokeSender.h"

#include "Logging.h"
#include "X11Connection.h"
#include "X11Windows.h"

#include <cstdlib>
#include <memory>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// The keyboard as the server has it now: its keymap and the group in effect.
class Keyboard {
public:
    // Any step that fails returns early and leaves m_state null, which isValid() reports. The XKB
    // extension has to be set up before the device and keymap calls that rely on it.
    Keyboard() {
        xcb_connection_t* c = X11Windows::connection();
        if (!c)
            return;
        if (!xkb_x11_setup_xkb_extension(
                c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
            return;
        m_context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
        if (!m_context || device < 0)
            return;
        m_keymap.reset(xkb_x11_keymap_new_from_device(m_context.get(), c, device,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!m_keymap)
            return;
        m_state.reset(xkb_x11_state_new_from_device(m_keymap.get(), c, device));
        if (m_state)
            m_layout = xkb_state_serialize_layout(m_state.get(), XKB_STATE_LAYOUT_EFFECTIVE);
    }

    bool isValid() const { return m_keymap && m_state; }

    // The key that gives `keysym` at the first level of the current group, else of any group.
    xkb_keycode_t keycodeFor(xkb_keysym_t keysym) const {
        if (!isValid())
            return 0;
        // The group in effect comes first because the receiving client reads the key code in that
        // group. 0 can stand for "none", as X key codes start at 8.
        if (const xkb_keycode_t key = find(keysym, m_layout))
            return key;
        // With a Latin group 0 and a Cyrillic group 1 in effect, XKB_KEY_c is missing from group 1
        // and is found here in group 0.
        for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts(m_keymap.get());
             ++layout) {
            if (const xkb_keycode_t key = find(keysym, layout))
                return key;
        }
        return 0;
    }

    xkb_keysym_t keysymOf(xkb_keycode_t key) const {
        const xkb_keysym_t* syms = nullptr;
        // Level 0 is the key without Shift, so a key keeps its identity while others are held: a
        // left Alt that gives Meta_L under Shift still counts as Alt_L.
        const int count =
            isValid() ? xkb_keymap_key_get_syms_by_level(m_keymap.get(), key, m_layout, 0, &syms)
                      : 0;
        return count > 0 ? syms[0] : XKB_KEY_NoSymbol;
    }

private:
    xkb_keycode_t find(xkb_keysym_t keysym, xkb_layout_index_t layout) const {
        const xkb_keycode_t last = xkb_keymap_max_keycode(m_keymap.get());
        // The range includes `last`, and the lowest matching key code wins when several keys give
        // the same symbol.
        for (xkb_keycode_t key = xkb_keymap_min_keycode(m_keymap.get()); key <= last; ++key) {
            const xkb_keysym_t* syms = nullptr;
            const int count =
                xkb_keymap_key_get_syms_by_level(m_keymap.get(), key, layout, 0, &syms);
            for (int i = 0; i < count; ++i) {
                if (syms[i] == keysym)
                    return key;
            }
        }
        return 0;
    }

    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> m_context{nullptr,
                                                                         &xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> m_keymap{nullptr, &xkb_keymap_unref};
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> m_state{nullptr, &xkb_state_unref};
    xkb_layout_index_t m_layout = 0;
};

// Lock keys such as Caps Lock fall to the default and do not count as held modifiers.
bool isWatchedModifier(xkb_keysym_t keysym) {
    switch (keysym) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
        return true;
    default:
        return false;
    }
}

// For XTEST the time is a delay, and XCB_CURRENT_TIME is 0: no delay. Core key codes end at 255,
// so they fit the byte.
void fakeKey(xcb_connection_t* c, uint8_t type, xkb_keycode_t key) {
    xcb_test_fake_input(c, type, uint8_t(key), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Presses `modifier` (unless held already), taps `key`, and lets go of what it pressed.
void sendChord(xkb_keysym_t modifier, xkb_keysym_t keysym) {
    xcb_connection_t* c = X11Windows::connection();
    if (!c)
        return;
    const Keyboard keyboard;
    const xkb_keycode_t modifierKey = keyboard.keycodeFor(modifier);
    const xkb_keycode_t key = keyboard.keycodeFor(keysym);
    // Both keys must be known before anything is sent, or the focused window would get half a
    // chord.
    if (modifierKey == 0 || key == 0)
        return;
    // The modifier goes down first and up last, so that it is in effect for both events of the
    // key.
    fakeKey(c, XCB_KEY_PRESS, modifierKey);
    fakeKey(c, XCB_KEY_PRESS, key);
    fakeKey(c, XCB_KEY_RELEASE, key);
    fakeKey(c, XCB_KEY_RELEASE, modifierKey);
    // The requests may sit in xcb's buffer until they are flushed.
    xcb_flush(c);
}

} // namespace

XTestKeystrokeSender::XTestKeystrokeSender(Clock& clock)
    : KeystrokeSending(clock) {}

XTestKeystrokeSender::~XTestKeystrokeSender() = default;

QList<quint8> XTestKeystrokeSender::heldModifierKeys() {
    QList<quint8> held;
    xcb_connection_t* c = X11Windows::connection();
    if (!c)
        return held;
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
    if (!keymap)
        return held;
    // Loading the keymap takes several round trips, so it waits until some key proves to be down;
    // with nothing held, the key query is the only request.
    std::optional<Keyboard> keyboard;
    for (int byte = 0; byte < 32; ++byte) {
        if (keymap->keys[byte] == 0)
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(keymap->keys[byte] & (1 << bit)))
                continue;
            if (!keyboard)
                keyboard.emplace();
            // The server's 32 bytes hold one bit for each key code, lowest bit first: byte 4, bit
            // 5 is key 4 * 8 + 5 = 37.
            const quint8 key = quint8(byte * 8 + bit);
            if (isWatchedModifier(keyboard->keysymOf(key)))
                held.append(key);
        }
    }
    return held;
}

CancellationToken XTestKeystrokeSender::nextKeyRelease() {
    // Callers that ask while a watch is pending share its source, so one release wakes them all.
    // If releases cannot be watched, the caller gets a default-constructed token.
    if (!m_release) {
        if (!canWatchReleases())
            return {};
        m_release.emplace();
        selectRawReleases(true);
    }
    return m_release->token();
}

bool XTestKeystrokeSender::canWatchReleases() {
    // Set before the attempt, so a failure is remembered and later calls do not open another
    // connection.
    if (!m_triedConnection) {
        m_triedConnection = true;
        auto connection = std::make_unique<X11Connection>(lcKeystrokes);
        xcb_connection_t* c = connection->get();
        const xcb_query_extension_reply_t* xinput =
            c ? xcb_get_extension_data(c, &xcb_input_id) : nullptr;
        // Raw events come only to clients that said they speak XInput 2, and whatever grab is
        // active only to those that speak 2.1 or later.
        std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&std::free)> version(
            xinput && xinput->present
                ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)
                : nullptr,
            &std::free);
        if (version && version->major_version >= 2) {
            // Generic events carry the extension's opcode, and their type numbers have meaning
            // only within that extension, so handle() needs both to recognise one.
            m_xinputOpcode = xinput->major_opcode;
            // The handler captures `this`, so the connection must not outlive the sender.
            connection->setEventHandler([this](const xcb_generic_event_t& e) { handle(e); });
            m_connection = std::move(connection);
        } else {
            qCDebug(lcKeystrokes) << "No XInput 2: the modifier wait polls only";
        }
    }
    return m_connection != nullptr;
}

// Raw events reach a root-window listener whatever window has the focus or grabs the keyboard.
void XTestKeystrokeSender::selectRawReleases(bool select) {
    // The request reads the mask words straight after the header, so `bits` must follow it
    // directly; the 1 says that there is a single word. A zero mask ends the selection.
    struct {
        xcb_input_event_mask_t header;
        quint32 bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           select ? quint32(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE) : 0u};
    xcb_input_xi_select_events(m_connection->get(), m_connection->root(), 1, &mask.header);
    xcb_flush(m_connection->get());
}

void XTestKeystrokeSender::handle(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
        return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    // Releases already on their way when the watch was turned off still arrive; with m_release
    // empty they are ignored.
    if (generic.extension != m_xinputOpcode || generic.event_type != XCB_INPUT_RAW_KEY_RELEASE ||
        !m_release)
        return;
    // Watching costs a wake-up for every key the user lets go of: only while a wait wants it.
    selectRawReleases(false);
    // m_release is emptied, and the selection ended, before cancel() runs. If cancelling leads to
    // another nextKeyRelease(), that call arms a new watch, which nothing here then undoes.
    std::exchange(m_release, std::nullopt)->cancel();
}

void XTestKeystrokeSender::sendCopy() {
    sendChord(XKB_KEY_Control_L, XKB_KEY_c);
}

void XTestKeystrokeSender::sendPaste() {
    sendChord(XKB_KEY_Control_L, XKB_KEY_v);
}

// Terminals commonly pass Ctrl+V on to the program inside them, so this chord is Shift+Insert.
void XTestKeystrokeSender::sendTerminalPaste() {
    sendChord(XKB_KEY_Shift_L, XKB_KEY_Insert);
}
