#include "XTestKeystrokeSender.h"

#include "Logging.h"
#include "X11Connection.h"
#include "X11KeyboardMapping.h"
#include "X11ModifierMasks.h"
#include "X11Windows.h"

#include <algorithm>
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

// For XTEST the time is a delay, and XCB_CURRENT_TIME is 0: no delay. Core key codes end at 255,
// so they fit the byte.
void fakeKey(xcb_connection_t* c, uint8_t type, xkb_keycode_t key) {
    xcb_test_fake_input(c, type, uint8_t(key), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void roundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The Shift, Ctrl, Alt and Super keys held down now, as the server's modifier mapping places them:
// those in the rows of the chord's own modifier apart from the others.
struct HeldModifierKeys {
    QList<quint8> ofChord;
    QList<quint8> others;

    bool isEmpty() const { return ofChord.isEmpty() && others.isEmpty(); }
};

HeldModifierKeys heldModifierKeys(xcb_connection_t* c, quint16 chordRows = 0) {
    HeldModifierKeys held;
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
    if (!keymap || std::all_of(std::begin(keymap->keys), std::end(keymap->keys),
                               [](uint8_t byte) { return byte == 0; }))
        return held;
    const std::optional<X11KeyboardMapping> mapping = X11KeyboardMapping::fetch(c);
    if (!mapping)
        return held;
    const X11ModifierMasks masks = X11ModifierMasks::read(mapping);
    const QList<quint8> chordKeys = mapping->keysOf(chordRows);
    for (const quint8 key :
         mapping->keysOf(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | masks.alt | masks.super)) {
        QList<quint8>& list = chordKeys.contains(key) ? held.ofChord : held.others;
        if ((keymap->keys[key / 8] & (1 << (key % 8))) != 0 && !list.contains(key))
            list << key;
    }
    return held;
}

} // namespace

XTestKeystrokeSender::XTestKeystrokeSender(Clock& clock)
    : KeystrokeSending(clock) {}

XTestKeystrokeSender::~XTestKeystrokeSender() {
    letGoOfKeysTheUserLetGoOf();
}

bool XTestKeystrokeSender::areModifiersHeld() {
    xcb_connection_t* c = X11Windows::connection();
    return c && !heldModifierKeys(c).isEmpty();
}

CancellationToken XTestKeystrokeSender::nextKeyRelease() {
    if (!m_release) {
        if (!canWatchReleases())
            return {};
        m_release.emplace();
        updateRawReleaseSelection();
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
// Watching costs a wake-up for every key the user lets go of: only while a wait or a chord wants
// it.
void XTestKeystrokeSender::updateRawReleaseSelection() {
    const bool select = m_release || m_chordReleases || !m_pressedForUser.isEmpty();
    if (select == m_selectsRawReleases || !m_connection)
        return;
    m_selectsRawReleases = select;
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
    if (generic.extension != m_xinputOpcode || generic.event_type != XCB_INPUT_RAW_KEY_RELEASE)
        return;
    const auto key =
        quint8(reinterpret_cast<const xcb_input_raw_key_release_event_t&>(event).detail);
    if (m_chordReleases)
        m_chordReleases->append(key);
    else if (m_pressedForUser.contains(key))
        letGoOfKeysTheUserLetGoOf();
    if (m_release) {
        std::exchange(m_release, std::nullopt)->cancel();
        updateRawReleaseSelection();
    }
}

// From here on every key release the server takes is counted, those between this call and the
// first look at the keys included.
bool XTestKeystrokeSender::startCountingReleases() {
    if (!canWatchReleases())
        return false;
    m_chordReleases.emplace();
    updateRawReleaseSelection();
    roundTrip(m_connection->get());
    m_connection->handleEvents();
    m_chordReleases->clear();
    return true;
}

void XTestKeystrokeSender::stopCountingReleases() {
    m_chordReleases.reset();
    updateRawReleaseSelection();
}

// The keys we send travel on Qt's connection, the releases come on ours: once the first has been
// answered the server has taken our keys, and once the second has, every release it took
// before has been read.
void XTestKeystrokeSender::catchUpWithServer(xcb_connection_t* qtConnection) {
    roundTrip(qtConnection);
    roundTrip(m_connection->get());
    m_connection->handleEvents();
}

// Once the server has a key up again, a release through XTest reaches no one: the server let go
// of it when the user did.
void XTestKeystrokeSender::letGoOfKeysTheUserLetGoOf() {
    xcb_connection_t* c = X11Windows::connection();
    if (m_pressedForUser.isEmpty() || !c)
        return;
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
    if (!keymap)
        return;
    m_pressedForUser.removeIf([&](quint8 key) {
        if ((keymap->keys[key / 8] & (1 << (key % 8))) != 0)
            return false;
        fakeKey(c, XCB_KEY_RELEASE, key);
        return true;
    });
    xcb_flush(c);
    updateRawReleaseSelection();
}

// The chord goes out with its modifier alone: every other modifier the user still holds is let
// go first (Ctrl+Alt+C copies nothing), and pressed again after the key, while the chord's
// modifier is still down, so that the user's own release later is no lone tap. The user's own
// modifier of the chord is used as it is, neither pressed again nor let go. A key the user let go
// of meanwhile, which the server then saw as already up, is not pressed again, or is let go again
// when its release came just before ours: none is ever left down.
void XTestKeystrokeSender::sendChord(quint32 modifierKeysym, quint16 modifierRow, quint32 keysym) {
    xcb_connection_t* c = X11Windows::connection();
    if (!c)
        return;
    const Keyboard keyboard;
    const xkb_keycode_t modifierKey = keyboard.keycodeFor(modifierKeysym);
    const xkb_keycode_t key = keyboard.keycodeFor(keysym);
    if (modifierKey == 0 || key == 0)
        return;
    HeldModifierKeys held = heldModifierKeys(c, modifierRow);
    const bool counting = !held.others.isEmpty() && startCountingReleases();
    if (counting)
        held = heldModifierKeys(c, modifierRow);
    const QList<quint8>& lifted = held.others;
    const bool pressModifier = held.ofChord.isEmpty();
    // Our release of them lets go of them for XTest's own device as well.
    m_pressedForUser.removeIf([&lifted](quint8 key) { return lifted.contains(key); });

    for (const quint8 liftedKey : std::as_const(lifted))
        fakeKey(c, XCB_KEY_RELEASE, liftedKey);
    if (pressModifier) {
        // XTest's own device may still count the key down from an earlier chord that pressed it
        // again for the user, who then let go of it on the keyboard; it would drop our press. No
        // key of this modifier is down, so the release reaches no one.
        fakeKey(c, XCB_KEY_RELEASE, modifierKey);
        fakeKey(c, XCB_KEY_PRESS, modifierKey);
    }
    fakeKey(c, XCB_KEY_PRESS, key);
    fakeKey(c, XCB_KEY_RELEASE, key);

    QList<quint8> pressedAgain;
    if (counting) {
        catchUpWithServer(c);
        // Ours is the one release; another is the user's.
        for (const quint8 liftedKey : std::as_const(lifted)) {
            if (m_chordReleases->count(liftedKey) == 1)
                pressedAgain << liftedKey;
        }
        m_chordReleases->clear();
        for (const quint8 again : std::as_const(pressedAgain))
            fakeKey(c, XCB_KEY_PRESS, again);
    } else if (!lifted.isEmpty()) {
        qCDebug(lcKeystrokes, "No XInput 2: the modifiers let go for the chord stay up");
    }
    if (pressModifier)
        fakeKey(c, XCB_KEY_RELEASE, modifierKey);

    if (!pressedAgain.isEmpty()) {
        catchUpWithServer(c);
        for (const quint8 again : std::as_const(pressedAgain)) {
            if (m_chordReleases->contains(again))
                fakeKey(c, XCB_KEY_RELEASE, again);
            else
                m_pressedForUser << again;
        }
    }
    if (counting)
        stopCountingReleases();
    xcb_flush(c);
}

void XTestKeystrokeSender::sendCopy() {
    sendChord(XKB_KEY_Control_L, XCB_MOD_MASK_CONTROL, XKB_KEY_c);
}

void XTestKeystrokeSender::sendPaste() {
    sendChord(XKB_KEY_Control_L, XCB_MOD_MASK_CONTROL, XKB_KEY_v);
}

void XTestKeystrokeSender::sendTerminalPaste() {
    sendChord(XKB_KEY_Shift_L, XCB_MOD_MASK_SHIFT, XKB_KEY_Insert);
}
