#include "OtherXClient.h"
#include "ShortcutRecorder.h"
#include "X11KeyEventMonitor.h"
#include "XTestKeyboard.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <memory>
#include <xkbcommon/xkbcommon-keysyms.h>

using Modifiers = KeyCombination::Modifiers;

namespace {

// A window of ours, shown and active.
bool showActive(QWidget& window) {
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

// The recorder over the real monitor on the session's X server: real key events, and the active
// keyboard grab that holds the desktop's shortcuts off while recording.
class tst_X11KeyEventMonitor : public QObject {
    Q_OBJECT

private slots:
    void grabHeldWhileRecording_releasedOnEveryWayOut_data() {
        QTest::addColumn<QString>("wayOut");
        QTest::addColumn<QList<KeyCombination>>("commits");
        // Key code 40 is the K position in macOS numbering; the same key is X keycode 45 in the
        // grab below.
        QTest::newRow("commit of a key another client holds")
            << QStringLiteral("alt+k") << QList<KeyCombination>{{40, Modifiers::option}};
        QTest::newRow("Escape") << QStringLiteral("Escape") << QList<KeyCombination>{};
        QTest::newRow("end") << QStringLiteral("end") << QList<KeyCombination>{};
        QTest::newRow("recorder released") << QStringLiteral("release") << QList<KeyCombination>{};
    }

    void grabHeldWhileRecording_releasedOnEveryWayOut() {
        QFETCH(QString, wayOut);
        QFETCH(QList<KeyCombination>, commits);
        OtherXClient other;
        // A desktop shortcut: Alt+K grabbed by another client.
        QCOMPARE(other.grabKey(45, XCB_MOD_MASK_1), 0);
        QWidget window;
        QVERIFY(showActive(window));

        X11KeyEventMonitor monitoring;
        QList<KeyCombination> committed;
        int ends = 0;
        auto recorder = std::make_unique<ShortcutRecorder>(
            monitoring, [] {}, [&] { ++ends; },
            [&](const KeyCombination& combination) {
                committed << combination;
                return std::optional<ShortcutRejection>();
            });
        recorder->begin();
        QVERIFY(!other.canGrabKeyboard());

        if (wayOut == QLatin1String("end"))
            recorder->end();
        else if (wayOut == QLatin1String("release"))
            recorder.reset();
        else
            QVERIFY(xdotool({QStringLiteral("key"), wayOut}));

        QTRY_COMPARE(ends, 1);
        QCOMPARE(committed, commits);
        QVERIFY(other.canGrabKeyboard());
        other.ungrabKey(45, XCB_MOD_MASK_1);
    }

    // No key would reach a recording without the keyboard, and nothing would end it: it ends at
    // once, and the hot key that its start let go is taken back.
    void recordingWithoutTheKeyboard_endsAtOnce_data() {
        QTest::addColumn<bool>("windowActive");
        QTest::addColumn<bool>("keyboardTaken");
        QTest::newRow("no window of ours active") << false << false;
        QTest::newRow("another client holds the keyboard") << true << true;
    }

    void recordingWithoutTheKeyboard_endsAtOnce() {
        QFETCH(bool, windowActive);
        QFETCH(bool, keyboardTaken);
        OtherXClient other;
        QWidget window;
        if (windowActive)
            QVERIFY(showActive(window));
        QCOMPARE(QGuiApplication::focusWindow() != nullptr, windowActive);
        if (keyboardTaken)
            QVERIFY(other.grabKeyboard());

        X11KeyEventMonitor monitoring;
        int begins = 0;
        int ends = 0;
        ShortcutRecorder recorder(
            monitoring, [&] { ++begins; }, [&] { ++ends; },
            [](const KeyCombination&) { return std::optional<ShortcutRejection>(); });
        recorder.begin();

        QVERIFY(!recorder.isRecording());
        QCOMPARE(begins, 1);
        QCOMPARE(ends, 1);
        if (keyboardTaken)
            other.ungrabKeyboard();
        QVERIFY(other.canGrabKeyboard());
    }

    // A key is the modifier of its row in the server's modifier mapping, whatever it types with
    // the others held: with Shift down, the Alt keys of the PC keymap type Meta. The names are the
    // recorder's caps, one list a change.
    void heldModifiers_areTheKeysHeld_data() {
        QTest::addColumn<QList<int>>("keys"); // a press as +keysym, a release as -keysym
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Maj, then Alt")
            << QList<int>{XKB_KEY_Shift_L, XKB_KEY_Alt_L, -XKB_KEY_Alt_L, -XKB_KEY_Shift_L}
            << QStringList{"Maj", "Alt Maj", "Maj", ""};
        QTest::newRow("Maj, then right Alt")
            << QList<int>{XKB_KEY_Shift_L, XKB_KEY_Alt_R, -XKB_KEY_Alt_R, -XKB_KEY_Shift_L}
            << QStringList{"Maj", "Alt Maj", "Maj", ""};
        QTest::newRow("Alt, then Maj")
            << QList<int>{XKB_KEY_Alt_L, XKB_KEY_Shift_L, -XKB_KEY_Shift_L, -XKB_KEY_Alt_L}
            << QStringList{"Alt", "Alt Maj", "Alt", ""};
        QTest::newRow("Ctrl and Maj, then Super")
            << QList<int>{XKB_KEY_Control_L, XKB_KEY_Shift_L,  XKB_KEY_Super_L,
                          -XKB_KEY_Super_L,  -XKB_KEY_Shift_L, -XKB_KEY_Control_L}
            << QStringList{"Ctrl", "Ctrl Maj", "Ctrl Maj Super", "Ctrl Maj", "Ctrl", ""};
    }

    void heldModifiers_areTheKeysHeld() {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, shown);
        XTestKeyboard user;
        QVERIFY(user.hasUserKeyboard());
        QWidget window;
        QVERIFY(showActive(window));
        X11KeyEventMonitor monitoring;
        ShortcutRecorder recorder(
            monitoring, [] {}, [] {},
            [](const KeyCombination&) { return std::optional<ShortcutRejection>(); });
        QStringList seen;
        connect(&recorder, &ShortcutRecorder::pressedModifiersChanged,
                [&] { seen << recorder.pressedModifiers().keyNames().join(QLatin1Char(' ')); });
        recorder.begin();

        for (const int key : keys) {
            const std::uint8_t keycode = user.keycodeOf(std::uint32_t(std::abs(key)));
            QVERIFY(keycode);
            if (key > 0)
                user.pressAsUser(keycode);
            else
                user.releaseAsUser(keycode);
        }

        QTRY_COMPARE(seen, shown);
        QVERIFY(recorder.isRecording());
        recorder.end();
    }
};

QTEST_MAIN(tst_X11KeyEventMonitor)
#include "tst_X11KeyEventMonitor.moc"
