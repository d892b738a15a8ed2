#include "KeyRecordingWindow.h"
#include "OtherXClient.h"
#include "SystemClock.h"
#include "XTestKeyboard.h"
#include "XTestKeystrokeSender.h"

#include <QGuiApplication>
#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// The bits of Shift, Ctrl, Alt (Mod1) and Super (Mod4) in the server's usual mapping.
constexpr quint16 modifierState =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

enum class Chord { copy, paste, terminalPaste };

// Returns once the server has taken all that the sender sent, on Qt's connection.
void send(XTestKeystrokeSender& keys, Chord chord) {
    switch (chord) {
    case Chord::copy:
        keys.sendCopy();
        break;
    case Chord::paste:
        keys.sendPaste();
        break;
    case Chord::terminalPaste:
        keys.sendTerminalPaste();
        break;
    }
    xcb_connection_t* qt =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
}

quint16 stateOf(Chord chord) {
    return chord == Chord::terminalPaste ? XCB_MOD_MASK_SHIFT : XCB_MOD_MASK_CONTROL;
}

quint32 keysymOf(Chord chord) {
    switch (chord) {
    case Chord::copy:
        return XKB_KEY_c;
    case Chord::paste:
        return XKB_KEY_v;
    case Chord::terminalPaste:
        break;
    }
    return XKB_KEY_Insert;
}

} // namespace

Q_DECLARE_METATYPE(Chord)

// The keys of the clipboard road against the session's X server, with the user's own keyboard
// beside XTest's and a target window that notes what it gets.
class tst_XTestKeystrokeSender : public QObject {
    Q_OBJECT

private slots:
    void heldModifier_itsReleaseWakesTheWait_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Shift") << QStringLiteral("Shift_L");
        QTest::newRow("Ctrl") << QStringLiteral("Control_R");
        QTest::newRow("Alt") << QStringLiteral("Alt_L");
        QTest::newRow("Super") << QStringLiteral("Super_L");
    }

    void heldModifier_itsReleaseWakesTheWait() {
        QFETCH(QString, key);
        XTestKeystrokeSender keys(SystemClock::shared());
        QVERIFY(!keys.areModifiersHeld());
        QVERIFY(xdotool({QStringLiteral("keydown"), key}));
        QTRY_VERIFY(keys.areModifiersHeld());

        // The token must be taken while the key is still down, or its release could be missed.
        const CancellationToken release = keys.nextKeyRelease();
        // Gives a premature cancellation time to show.
        QTest::qWait(50);
        QVERIFY(!release.isCancelled());
        QVERIFY(xdotool({QStringLiteral("keyup"), key}));
        QTRY_VERIFY(release.isCancelled());
        QVERIFY(!keys.areModifiersHeld());
    }

    // The wait gives up after a while: whatever the user still holds must not travel with the
    // chord, and is down again afterwards for as long as the user holds it.
    void chordWhileTheUserHoldsModifiers_reachesTheTargetAlone_data() {
        QTest::addColumn<Chord>("chord");
        QTest::addColumn<QList<quint32>>("held");
        using Keys = QList<quint32>;
        QTest::newRow("copy, nothing held") << Chord::copy << Keys{};
        QTest::newRow("copy, Alt held") << Chord::copy << Keys{XKB_KEY_Alt_L};
        QTest::newRow("copy, Super held") << Chord::copy << Keys{XKB_KEY_Super_L};
        QTest::newRow("paste, Alt and Shift held")
            << Chord::paste << Keys{XKB_KEY_Alt_L, XKB_KEY_Shift_L};
        QTest::newRow("copy, the user's left Ctrl held") << Chord::copy << Keys{XKB_KEY_Control_L};
        QTest::newRow("paste, the user's right Ctrl and Alt held")
            << Chord::paste << Keys{XKB_KEY_Control_R, XKB_KEY_Alt_L};
        QTest::newRow("terminal paste, Alt held") << Chord::terminalPaste << Keys{XKB_KEY_Alt_L};
        QTest::newRow("terminal paste, Ctrl and the user's Shift held")
            << Chord::terminalPaste << Keys{XKB_KEY_Control_L, XKB_KEY_Shift_L};
    }

    void chordWhileTheUserHoldsModifiers_reachesTheTargetAlone() {
        QFETCH(Chord, chord);
        QFETCH(QList<quint32>, held);
        XTestKeyboard user;
        QVERIFY(user.hasUserKeyboard());
        KeyRecordingWindow target;
        QVERIFY(target.show());
        for (const quint32 keysym : held)
            user.pressAsUser(user.keycodeOf(keysym));
        XTestKeystrokeSender keys(SystemClock::shared());

        send(keys, chord);

        const auto seen = target.waitForPress(user.keycodeOf(keysymOf(chord)));
        QVERIFY(seen);
        QCOMPARE(quint16(seen->state & modifierState), stateOf(chord));
        for (const quint32 keysym : held)
            QVERIFY2(user.isDown(user.keycodeOf(keysym)), "still held by the user");
        for (const quint32 keysym : held)
            user.releaseAsUser(user.keycodeOf(keysym));
        for (const quint32 keysym : held + QList<quint32>{XKB_KEY_Control_L, XKB_KEY_Shift_L}) {
            QVERIFY2(!user.isDown(user.keycodeOf(keysym)), "left down");
            // Else a press of the key through XTest, from any client, would go nowhere.
            QTRY_VERIFY2(!user.isDownForXTest(user.keycodeOf(keysym)), "left down for XTest");
        }
        for (const Chord next : {Chord::copy, Chord::terminalPaste}) {
            send(keys, next);
            const auto nextSeen = target.waitForPress(user.keycodeOf(keysymOf(next)));
            QVERIFY(nextSeen);
            QCOMPARE(quint16(nextSeen->state & modifierState), stateOf(next));
        }
    }

    // The user lets go while the chord is under way, when our release of the key has reached the
    // server already: whenever the user's own release comes, nothing is left down afterwards.
    void modifierLetGoDuringTheChord_isNotLeftDown() {
        XTestKeyboard user;
        QVERIFY(user.hasUserKeyboard());
        KeyRecordingWindow target;
        QVERIFY(target.show());
        XTestKeystrokeSender keys(SystemClock::shared());
        const quint8 alt = user.keycodeOf(XKB_KEY_Alt_L);
        for (int round = 0; round < 20; ++round) {
            user.pressAsUser(alt);
            QVERIFY(user.releaseAsUserAfterXTestRelease(alt));

            send(keys, Chord::copy);

            const auto seen = target.waitForPress(user.keycodeOf(XKB_KEY_c));
            QVERIFY(seen);
            QCOMPARE(quint16(seen->state & modifierState), quint16(XCB_MOD_MASK_CONTROL));
            QVERIFY(user.waitForUserRelease());
            QVERIFY2(!user.isDown(alt), qPrintable(QStringLiteral("round %1").arg(round)));
            QTRY_VERIFY(!user.isDownForXTest(alt));
        }
    }
};

QTEST_MAIN(tst_XTestKeystrokeSender)
#include "tst_XTestKeystrokeSender.moc"
