#include "HotKeyController.h"
#include "OtherXClient.h"
#include "X11HotKeyCenter.h"
#include "XTestKeyboard.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <memory>
#include <utility>
#include <xcb/xinput.h>

using Modifiers = KeyCombination::Modifiers;

Q_DECLARE_METATYPE(KeyCombination::Modifiers)

namespace {

constexpr quint32 tKey = 17; // X keycode 28
constexpr quint32 kKey = 40; // X keycode 45
constexpr quint32 f12Key = 111;
constexpr xcb_keycode_t xK = 45;
constexpr xcb_keycode_t xT = 28;
constexpr quint16 mod1 = XCB_MOD_MASK_1;
constexpr quint16 mod2 = XCB_MOD_MASK_2; // NumLock in the server's default mapping
constexpr quint16 mod3 = XCB_MOD_MASK_3;
constexpr xcb_keycode_t xAltLeft = 64;
constexpr xcb_keycode_t xControlLeft = 37;
constexpr xcb_keycode_t xControlRight = 105;
constexpr xcb_keycode_t xSuperLeft = 133;

xcb_connection_t* qtConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Whether our process asks the server for raw key events: the root window's XI selections are per
// client, and the centers share Qt's connection.
bool listensToRawKeys() {
    xcb_connection_t* connection = qtConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::unique_ptr<xcb_input_xi_get_selected_events_reply_t, decltype(&std::free)> reply(
        xcb_input_xi_get_selected_events_reply(
            connection, xcb_input_xi_get_selected_events(connection, root), nullptr),
        &std::free);
    if (!reply)
        return false;
    constexpr quint32 rawKeys =
        XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    for (auto it = xcb_input_xi_get_selected_events_masks_iterator(reply.get()); it.rem;
         xcb_input_event_mask_next(&it)) {
        if (it.data->mask_len > 0 && (xcb_input_event_mask_mask(it.data)[0] & rawKeys) != 0)
            return true;
    }
    return false;
}

bool isKeyDown(xcb_keycode_t key) {
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(qtConnection(), xcb_query_keymap(qtConnection()), nullptr),
        &std::free);
    return keymap && (keymap->keys[key / 8] & (1 << (key % 8))) != 0;
}

// Keeps the server from repeating one key while it lives, so that no repeat grabs the keyboard
// again behind a check.
class NoAutoRepeat {
public:
    explicit NoAutoRepeat(xcb_keycode_t key)
        : m_key(key) {
        set(XCB_AUTO_REPEAT_MODE_OFF);
    }
    ~NoAutoRepeat() { set(XCB_AUTO_REPEAT_MODE_ON); }

private:
    void set(quint32 mode) {
        const quint32 values[] = {m_key, mode};
        std::free(xcb_request_check(
            qtConnection(), xcb_change_keyboard_control_checked(
                                qtConnection(), XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values)));
    }

    xcb_keycode_t m_key;
};

// Takes the center's place in Qt's list of native event filters and tells whether a call of the
// center's filter is under way.
class FilterWatch final : public QAbstractNativeEventFilter {
public:
    explicit FilterWatch(X11HotKeyCenter& center)
        : m_center(center) {
        qGuiApp->removeNativeEventFilter(&m_center);
        qGuiApp->installNativeEventFilter(this);
    }
    ~FilterWatch() override {
        qGuiApp->removeNativeEventFilter(this);
        qGuiApp->installNativeEventFilter(&m_center);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
        m_inside = true;
        const bool handled = m_center.nativeEventFilter(eventType, message, result);
        m_inside = false;
        return handled;
    }

    bool isInside() const { return m_inside; }

private:
    X11HotKeyCenter& m_center;
    bool m_inside = false;
};

// The raw key events of the master keyboard, as a client of its own sees them whatever grab is
// active: a press as +keycode, a release as -keycode.
class RawKeyWatch {
public:
    RawKeyWatch()
        : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_query_extension_reply_t* input =
            xcb_get_extension_data(m_connection, &xcb_input_id);
        m_opcode = input && input->present ? input->major_opcode : 0;
        std::free(xcb_input_xi_query_version_reply(
            m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
        struct {
            xcb_input_event_mask_t header;
            quint32 bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
               XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        std::free(xcb_request_check(
            m_connection, xcb_input_xi_select_events_checked(m_connection, root, 1, &mask.header)));
    }
    ~RawKeyWatch() { xcb_disconnect(m_connection); }

    // The keys since the last call, up to the requests that this process has made so far on Qt's
    // connection.
    QList<int> takeKeys() {
        std::free(xcb_get_input_focus_reply(qtConnection(), xcb_get_input_focus(qtConnection()),
                                            nullptr));
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        QList<int> keys;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == m_opcode) {
                const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
                if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS)
                    keys << int(raw->detail);
                else if (generic->event_type == XCB_INPUT_RAW_KEY_RELEASE)
                    keys << -int(raw->detail);
            }
            std::free(event);
        }
        return keys;
    }

private:
    xcb_connection_t* m_connection;
    quint8 m_opcode = 0;
};

// Where a Ctrl press comes right before its release between the press and the release of `key`.
QList<qsizetype> ctrlTapsWhileDown(const QList<int>& keys, xcb_keycode_t key) {
    QList<qsizetype> taps;
    const qsizetype down = keys.indexOf(int(key));
    const qsizetype up = keys.indexOf(-int(key), down);
    for (qsizetype at = 0; at + 1 < keys.size(); ++at) {
        const int pressed = keys[at];
        if ((pressed == xControlLeft || pressed == xControlRight) && keys[at + 1] == -pressed &&
            down >= 0 && down < at && (up < 0 || at + 1 < up))
            taps << at;
    }
    return taps;
}

// Every Ctrl press in `keys`.
qsizetype ctrlPresses(const QList<int>& keys) {
    return keys.count(int(xControlLeft)) + keys.count(int(xControlRight));
}

bool setLayoutOption(const QString& option) {
    return QProcess::execute(QStringLiteral("setxkbmap"),
                             {QStringLiteral("-layout"), QStringLiteral("us"),
                              QStringLiteral("-option"), option}) == 0;
}

} // namespace

// Real passive grabs on the session's X server, pressed from another client through XTest.
class tst_X11HotKeyCenter : public QObject {
    Q_OBJECT

private:
    // Presses the keys, then a marker hot key of a second center: once the marker has arrived,
    // every event of the keys before it has been handled.
    void pressAndSettle(const QString& keys) {
        QVERIFY(xdotool({QStringLiteral("key"), keys}));
        settle();
    }

    void settle() {
        const int before = m_markerPresses;
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+F12")}));
        QTRY_COMPARE(m_markerPresses, before + 1);
    }

    std::unique_ptr<X11HotKeyCenter> m_marker;
    int m_markerPresses = 0;
    bool m_layoutChanged = false;

private slots:
    void init() {
        m_marker = std::make_unique<X11HotKeyCenter>();
        m_markerPresses = 0;
        QVERIFY(m_marker->registerHotKey(f12Key, Modifiers::option, [this] { ++m_markerPresses; })
                    .hasValue());
    }

    void cleanup() {
        m_marker.reset();
        // A failed check may leave the hot key down.
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+shift+super+t")}));
        if (std::exchange(m_layoutChanged, false))
            QVERIFY(setLayoutOption(QString()));
    }

    void press_firesOncePerPress_whateverTheLocks_data() {
        QTest::addColumn<QStringList>("locks");
        QTest::newRow("no lock") << QStringList{};
        QTest::newRow("CapsLock") << QStringList{QStringLiteral("Caps_Lock")};
        QTest::newRow("NumLock") << QStringList{QStringLiteral("Num_Lock")};
        QTest::newRow("both") << QStringList{QStringLiteral("Caps_Lock"),
                                             QStringLiteral("Num_Lock")};
    }

    void press_firesOncePerPress_whateverTheLocks() {
        QFETCH(QStringList, locks);
        X11HotKeyCenter center;
        int presses = 0;
        QVERIFY(center.registerHotKey(tKey, Modifiers::option, [&] { ++presses; }).hasValue());
        for (const QString& lock : locks)
            QVERIFY(xdotool({QStringLiteral("key"), lock}));

        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 1);
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 2);
        pressAndSettle(QStringLiteral("t"));
        pressAndSettle(QStringLiteral("ctrl+alt+t"));
        QCOMPARE(presses, 2);

        for (const QString& lock : locks)
            QVERIFY(xdotool({QStringLiteral("key"), lock}));
    }

    void registersTheFourMembersOnly() {
        // A stored value with a bit beyond the members: Alt+T is what is grabbed.
        X11HotKeyCenter center;
        int presses = 0;
        QVERIFY(center.registerHotKey(tKey, Modifiers(2 | 16), [&] { ++presses; }).hasValue());
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 1);
    }

    void keyWithoutXKeycode_isRefused() {
        X11HotKeyCenter center;
        const auto result = center.registerHotKey(0xffff, Modifiers::option, [] {});
        QVERIFY(!result.hasValue());
        QCOMPARE(result.error(), HotKeyError::registrationFailed(2)); // BadValue
    }

    void press_runsTheActionAfterTheEventFilter_withTheKeyboardFree() {
        X11HotKeyCenter center;
        OtherXClient other;
        const NoAutoRepeat noRepeat(xT);
        std::unique_ptr<FilterWatch> watch;
        int presses = 0;
        bool ranInsideFilter = true;
        bool keyboardWasFree = false;
        QVERIFY(center
                    .registerHotKey(tKey, Modifiers::option,
                                    [&] {
                                        ++presses;
                                        ranInsideFilter = watch->isInside();
                                        keyboardWasFree = other.canGrabKeyboard();
                                    })
                    .hasValue());
        watch = std::make_unique<FilterWatch>(center);

        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt+t")}));
        QTRY_COMPARE(presses, 1);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt+t")}));

        QVERIFY(!ranInsideFilter);
        // The grab that the press activated is released before the action runs: the keys that it
        // sends go to the application in front.
        QVERIFY(keyboardWasFree);
    }

    void heldKey_firesOnce_listeningToRawKeysOnlyWhileHeld_data() {
        QTest::addColumn<bool>("releaseUnderARepeatGrab");
        QTest::newRow("released with the keyboard free") << false;
        // The server keeps raw events from the client whose grab is active.
        QTest::newRow("released while a repeat holds the grab") << true;
    }

    void heldKey_firesOnce_listeningToRawKeysOnlyWhileHeld() {
        QFETCH(bool, releaseUnderARepeatGrab);
        X11HotKeyCenter center;
        OtherXClient other;
        int presses = 0;
        QVERIFY(center.registerHotKey(tKey, Modifiers::option, [&] { ++presses; }).hasValue());
        QVERIFY(!listensToRawKeys());

        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt+t")}));
        QTRY_COMPARE(presses, 1);
        QVERIFY(listensToRawKeys());
        // Longer than the server's auto-repeat delay: repeats arrive, and are dropped.
        QTest::qWait(1200);
        QCOMPARE(presses, 1);
        // Each repeat grabs the keyboard again until the filter lets it go.
        QTRY_VERIFY(other.canGrabKeyboard());
        if (releaseUnderARepeatGrab) {
            // Longer than a repeat interval with no event handled: a repeat's grab stays active,
            // and the release that the auto-repeat puts before each repeat reaches us.
            QThread::msleep(200);
            QTest::qWait(300);
            QCOMPARE(presses, 1);
            QVERIFY(listensToRawKeys());
            QThread::msleep(200);
        }
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt+t")}));
        QTRY_VERIFY(!listensToRawKeys());
        QCOMPARE(presses, 1);

        // Pressed and released before the filter sees the press, as the settling does: the
        // release is not missed, and the next press fires.
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 2);
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 3);
        QTRY_VERIFY(!listensToRawKeys());
    }

    void bindingGoneWhileHeld_stopsListening_data() {
        QTest::addColumn<bool>("destroyCenter");
        QTest::newRow("unregistered") << false;
        QTest::newRow("center destroyed") << true;
    }

    void bindingGoneWhileHeld_stopsListening() {
        QFETCH(bool, destroyCenter);
        auto center = std::make_unique<X11HotKeyCenter>();
        int presses = 0;
        QVERIFY(center->registerHotKey(tKey, Modifiers::option, [&] { ++presses; }).hasValue());
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt+t")}));
        QTRY_COMPARE(presses, 1);

        if (destroyCenter)
            center.reset();
        else
            center->unregisterAll();
        QVERIFY(!listensToRawKeys());
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt+t")}));

        if (destroyCenter)
            return;
        // The release it did not hear leaves no stale hold behind.
        QVERIFY(center->registerHotKey(tKey, Modifiers::option, [&] { ++presses; }).hasValue());
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 2);
    }

    void keyHeldAcrossRegistration_doesNotFireOnItsRepeats() {
        // The key that recorded the shortcut may still be down when the hot key is registered.
        X11HotKeyCenter center;
        int presses = 0;
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt+t")}));
        QTRY_VERIFY(isKeyDown(xT));
        QVERIFY(center.registerHotKey(tKey, Modifiers::option, [&] { ++presses; }).hasValue());
        QTest::qWait(1200);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt+t")}));
        QCOMPARE(presses, 0);
        QTRY_VERIFY(!listensToRawKeys());

        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 1);
    }

    void press_cancelsTheTapOfAnAltOrSuperStillDown_data() {
        QTest::addColumn<Modifiers>("modifiers");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("heldThroughTheAction");
        QTest::addColumn<QString>("layoutOption");
        QTest::addColumn<xcb_keycode_t>("tapModifier");
        QTest::addColumn<bool>("cancels");
        const QString noOption;
        QTest::newRow("Alt still down")
            << Modifiers::option << "alt+t" << true << noOption << xAltLeft << true;
        QTest::newRow("Super still down")
            << Modifiers::control << "super+t" << true << noOption << xSuperLeft << true;
        QTest::newRow("Alt up before the press is handled")
            << Modifiers::option << "alt+t" << false << noOption << xAltLeft << false;
        // No lone tap, and a Ctrl release of ours would let go of the user's.
        QTest::newRow("Ctrl down with Alt")
            << (Modifiers::command | Modifiers::option) << "ctrl+alt+t" << true << noOption
            << xAltLeft << false;
        QTest::newRow("no Alt or Super")
            << Modifiers::shift << "shift+t" << true << noOption << xAltLeft << false;
        // Ctrl pressed with Alt down would switch the layout.
        QTest::newRow("Ctrl keys that switch layouts with Alt")
            << Modifiers::option << "alt+t" << true << QStringLiteral("grp:ctrl_alt_toggle")
            << xAltLeft << false;
    }

    void press_cancelsTheTapOfAnAltOrSuperStillDown() {
        QFETCH(Modifiers, modifiers);
        QFETCH(QString, keys);
        QFETCH(bool, heldThroughTheAction);
        QFETCH(QString, layoutOption);
        QFETCH(xcb_keycode_t, tapModifier);
        QFETCH(bool, cancels);
        X11HotKeyCenter center;
        int presses = 0;
        QVERIFY(center.registerHotKey(tKey, modifiers, [&] { ++presses; }).hasValue());
        if (!layoutOption.isEmpty()) {
            // Changed while the center runs: it must see the keys' new role.
            m_layoutChanged = true;
            QVERIFY(setLayoutOption(layoutOption));
            settle();
        }
        RawKeyWatch watch;

        if (heldThroughTheAction) {
            QVERIFY(xdotool({QStringLiteral("keydown"), keys}));
            QTRY_COMPARE(presses, 1);
            // Asked after whatever the center sent: the user's Ctrl is still down.
            QCOMPARE(isKeyDown(xControlLeft), modifiers.contains(Modifiers::command));
            QVERIFY(xdotool({QStringLiteral("keyup"), keys}));
        } else {
            QVERIFY(xdotool({QStringLiteral("key"), keys}));
            QTRY_COMPARE(presses, 1);
        }

        const QList<int> seen = watch.takeKeys();
        QVERIFY(seen.contains(int(xT)));
        const qsizetype userCtrlPresses = modifiers.contains(Modifiers::command) ? 1 : 0;
        if (cancels) {
            QCOMPARE(ctrlTapsWhileDown(seen, tapModifier).size(), 1);
            QCOMPARE(ctrlPresses(seen), 1);
        } else {
            QCOMPARE(ctrlPresses(seen), userCtrlPresses);
        }
    }

    // A chord that let go of the user's Ctrl and pressed it again leaves XTest's own device
    // counting it down once the user lets go of it on the keyboard: the tap must still come.
    void press_cancelsTheTap_whileXTestStillCountsACtrlDown() {
        X11HotKeyCenter center;
        int presses = 0;
        QVERIFY(center.registerHotKey(tKey, Modifiers::option, [&] { ++presses; }).hasValue());
        XTestKeyboard user;
        QVERIFY(user.hasUserKeyboard());
        user.pressAsUser(xControlLeft);
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}));
        user.releaseAsUser(xControlLeft);
        QVERIFY(!isKeyDown(xControlLeft));
        RawKeyWatch watch;

        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt+t")}));
        QTRY_COMPARE(presses, 1);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt+t")}));

        QCOMPARE(ctrlTapsWhileDown(watch.takeKeys(), xAltLeft).size(), 1);
    }

    void combinationTakenByAnotherClient_data() {
        QTest::addColumn<quint16>("takenState");
        QTest::newRow("taken as it is") << quint16(mod1 | XCB_MOD_MASK_SHIFT);
        QTest::newRow("taken with NumLock only") << quint16(mod1 | XCB_MOD_MASK_SHIFT | mod2);
    }

    void combinationTakenByAnotherClient() {
        QFETCH(quint16, takenState);
        OtherXClient other;
        QCOMPARE(other.grabKey(xK, takenState), 0);
        X11HotKeyCenter center;
        HotKeyController controller(center);
        int previousPresses = 0;
        QVERIFY(controller.registerHotKey({tKey, Modifiers::option}, [&] { ++previousPresses; })
                    .hasValue());

        const auto result =
            controller.registerHotKey({kKey, Modifiers::option | Modifiers::shift}, [] {});

        QVERIFY(!result.hasValue());
        QCOMPARE(result.error(), HotKeyError::alreadyTaken());
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(previousPresses, 1);
        // No variant of the refused combination stayed grabbed.
        other.ungrabKey(xK, takenState);
        for (const quint16 lock :
             {quint16(0), quint16(XCB_MOD_MASK_LOCK), mod2, quint16(mod2 | XCB_MOD_MASK_LOCK)}) {
            QVERIFY(!other.isTaken(xK, quint16(mod1 | XCB_MOD_MASK_SHIFT | lock)));
        }
    }

    void suspendAndResume() {
        X11HotKeyCenter center;
        HotKeyController controller(center);
        OtherXClient other;
        int presses = 0;
        QVERIFY(
            controller.registerHotKey({tKey, Modifiers::option}, [&] { ++presses; }).hasValue());

        controller.suspend();
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 0);
        QVERIFY(!other.isTaken(xT, mod1));

        controller.resume();
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 1);
    }

    void unregisterAll_releasesEveryGrab() {
        X11HotKeyCenter center;
        OtherXClient other;
        QVERIFY(center.registerHotKey(tKey, Modifiers::option, [] {}).hasValue());
        QVERIFY(other.isTaken(xT, mod1));
        center.unregisterAll();
        QVERIFY(!other.isTaken(xT, mod1));
    }

    void modifierMappingChange_renewsTheGrab() {
        X11HotKeyCenter center;
        OtherXClient other;
        int presses = 0;
        QVERIFY(center.registerHotKey(tKey, Modifiers::option, [&] { ++presses; }).hasValue());

        // Alt now sets Mod3; the marker's grab moves too.
        QVERIFY(other.swapModifierRows(3, 5));
        QTRY_VERIFY(other.isTaken(xT, mod3));
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 1);

        QVERIFY(other.swapModifierRows(3, 5));
        QTRY_VERIFY(other.isTaken(xT, mod1));
        pressAndSettle(QStringLiteral("alt+t"));
        QCOMPARE(presses, 2);
    }
};

QTEST_MAIN(tst_X11HotKeyCenter)
#include "tst_X11HotKeyCenter.moc"
