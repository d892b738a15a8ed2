/*
 * Drives a ShortcutRecorder through an X11KeyEventMonitor with scripted key events and checks what
 * it commits, what state it ends in and which keys still reach the application. Each data row
 * pairs a list of steps with the expected outcome; the steps are replayed against an active window
 * that has a focused control and an Alt+T action. Key steps enter through Qt's window system
 * interface and are handled synchronously, so the checks can follow the last step directly. A
 * separate test destroys a recorder in mid-recording and expects its end callback to run.
 */
#include "KeyCodeTable.h"
#include "ShortcutRecorder.h"
#include "X11KeyEventMonitor.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

using Modifiers = KeyCombination::Modifiers;
using OptionalRejection = std::optional<ShortcutRejection>;

namespace {

// One step of a sequence: a recorder call, or a key event as the X server would deliver it.
struct Step {
    enum class Kind { begin, end, press, release, reset };
    Kind kind = Kind::begin;
    int key = 0;
    Qt::KeyboardModifiers modifiers = {};
    bool repeat = false;
    // Read for reset steps alone; the key fields above are ignored there.
    KeyCombination resetTo;
};

// The X keycodes of the keys the steps use.
quint32 xKeycode(int key) {
    // A key that is not listed gets keycode 0, so a row with a new key needs a case here.
    switch (key) {
    case Qt::Key_T:
        return 28;
    case Qt::Key_K:
        return 45;
    case Qt::Key_Escape:
        return 9;
    case Qt::Key_Alt:
        return 64;
    case Qt::Key_Shift:
        return 50;
    case Qt::Key_Control:
        return 37;
    case Qt::Key_Super_L:
        return 133;
    case Qt::Key_CapsLock:
        return 66;
    case Qt::Key_Menu:
        return 135; // no macOS key code
    default:
        return 0;
    }
}

Step step(Step::Kind kind, int key = 0, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
    Step made;
    made.kind = kind;
    made.key = key;
    made.modifiers = modifiers;
    made.repeat = repeat;
    return made;
}

Step begin() {
    return step(Step::Kind::begin);
}
Step end() {
    return step(Step::Kind::end);
}
Step press(int key, Qt::KeyboardModifiers modifiers = {}) {
    return step(Step::Kind::press, key, modifiers);
}
Step repeat(int key, Qt::KeyboardModifiers modifiers = {}) {
    return step(Step::Kind::press, key, modifiers, true);
}
Step release(int key, Qt::KeyboardModifiers modifiers = {}) {
    return step(Step::Kind::release, key, modifiers);
}
// What the views' reset button does: end, then commit the combination and show the answer.
Step reset(KeyCombination combination) {
    Step made = step(Step::Kind::reset);
    made.resetTo = combination;
    return made;
}

// The focused control: counts the key presses that reach it.
class KeyTarget : public QWidget {
public:
    QList<int> pressedKeys;

protected:
    // The base class is not called, so the event stays accepted and does not travel on to the
    // window.
    void keyPressEvent(QKeyEvent* event) override { pressedKeys << event->key(); }
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class tst_ShortcutRecorderOverX11 : public QObject {
    Q_OBJECT

private:
    // Sends the key down the path that platform events take, so shortcuts and event filters get
    // their turn before the focused control. The X keycode goes in as the native scan code. As on
    // X11, the modifiers are those held before the event: pressing Alt carries none, releasing it
    // carries Alt.
    void deliver(QWindow* window, const Step& step) {
        const QEvent::Type type =
            step.kind == Step::Kind::press ? QEvent::KeyPress : QEvent::KeyRelease;
        QWindowSystemInterface::handleExtendedKeyEvent(window, type, step.key, step.modifiers,
                                                       xKeycode(step.key), 0, 0, QString(),
                                                       step.repeat);
    }

private slots:
    void initTestCase() {
        // Events are handled before deliver() returns; queued ones would still be pending when
        // sequence() compares.
        QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
        // The row for a key without a macOS code rests on this, so a table that gained the key
        // would fail here first.
        QVERIFY(!KeyCodeTable::macKeyCode(xKeycode(Qt::Key_Menu)));
    }

    // The values of a row follow the order of these columns, and sequence() fetches them by name
    // and exact type.
    void sequence_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<KeyCombination>>("commits");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<Modifiers>("pressed");
        QTest::addColumn<OptionalRejection>("rejection");
        QTest::addColumn<int>("modifierNotifications");
        QTest::addColumn<int>("rejectionNotifications");
        QTest::addColumn<QList<int>>("keysReachingTheControl");
        QTest::addColumn<int>("shortcutActivations");
        QTest::addColumn<int>("begins");
        QTest::addColumn<int>("ends");

        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const KeyCombination optionT{17, Modifiers::option};
        const KeyCombination shiftEscape{53, Modifiers::shift};
        const OptionalRejection none;
        const OptionalRejection missing = ShortcutRejection::missingModifier();
        using Keys = QList<int>;
        using Commits = QList<KeyCombination>;

        // Two notifications: Alt down sets option, Alt up clears it. Nothing is committed, so the
        // recording goes on.
        QTest::newRow("modifier down and up")
            << QList<Step>{begin(), press(Qt::Key_Alt), release(Qt::Key_Alt, alt)} << Commits{}
            << true << Modifiers() << none << 2 << 0 << Keys{} << 0 << 1 << 0;
        // The second notification comes from the commit, which clears the pressed option although
        // Alt was not released. T neither reaches the control nor triggers the action; K comes
        // after the recording and does.
        QTest::newRow("option T commits, later keys go on")
            << QList<Step>{begin(), press(Qt::Key_Alt), press(Qt::Key_T, alt), press(Qt::Key_K)}
            << Commits{optionT} << false << Modifiers() << none << 2 << 0 << Keys{Qt::Key_K} << 0
            << 1 << 1;
        // Alt comes only as a flag of the T events here, with no press of its own, so the pressed
        // modifiers do not change and nothing is notified.
        QTest::newRow("repeats are swallowed, a press commits once")
            << QList<Step>{begin(), repeat(Qt::Key_T, alt), repeat(Qt::Key_T, alt),
                           press(Qt::Key_T, alt)}
            << Commits{optionT} << false << Modifiers() << none << 0 << 0 << Keys{} << 0 << 1 << 1;
        QTest::newRow("Escape alone cancels")
            << QList<Step>{begin(), press(Qt::Key_Escape)} << Commits{} << false << Modifiers()
            << none << 0 << 0 << Keys{} << 0 << 1 << 1;
        QTest::newRow("option Escape commits")
            << QList<Step>{begin(), press(Qt::Key_Escape, alt)} << Commits{{53, Modifiers::option}}
            << false << Modifiers() << none << 0 << 0 << Keys{} << 0 << 1 << 1;
        // A refused combination ends the recording too; the refusal remains to be shown.
        QTest::newRow("shift Escape commits and is refused")
            << QList<Step>{begin(), press(Qt::Key_Shift), press(Qt::Key_Escape, Qt::ShiftModifier)}
            << Commits{shiftEscape} << false << Modifiers() << missing << 2 << 1 << Keys{} << 0 << 1
            << 1;
        // Two rejection notifications: one when the commit is refused, one when the next begin
        // clears it.
        QTest::newRow("refusal cleared by the next begin")
            << QList<Step>{begin(), press(Qt::Key_Escape, Qt::ShiftModifier), begin()}
            << Commits{shiftEscape} << true << Modifiers() << none << 0 << 2 << Keys{} << 0 << 2
            << 1;
        // The first commit has already ended the recording, so the end() inside the reset step
        // leaves the count of ends at 1. The combination is committed twice, but the equal refusal
        // notifies once.
        QTest::newRow("same refusal again does not notify")
            << QList<Step>{begin(), press(Qt::Key_Escape, Qt::ShiftModifier), reset(shiftEscape)}
            << Commits{shiftEscape, shiftEscape} << false << Modifiers() << missing << 0 << 1
            << Keys{} << 0 << 1 << 1;
        QTest::newRow("lock and keypad flags add no modifier")
            << QList<Step>{begin(), press(Qt::Key_CapsLock),
                           press(Qt::Key_T, alt | Qt::KeypadModifier)}
            << Commits{optionT} << false << Modifiers() << none << 0 << 0 << Keys{} << 0 << 1 << 1;
        // Super gives control and Ctrl gives command, each with its own notification. The Ctrl
        // press carries Meta because Super is already down.
        QTest::newRow("Super and Ctrl are control and command")
            << QList<Step>{begin(), press(Qt::Key_Super_L),
                           press(Qt::Key_Control, Qt::MetaModifier)}
            << Commits{} << true << (Modifiers::control | Modifiers::command) << none << 2 << 0
            << Keys{} << 0 << 1 << 0;
        // The key is swallowed even though it cannot be recorded: the control sees nothing.
        QTest::newRow("key without a macOS code keeps recording")
            << QList<Step>{begin(), press(Qt::Key_Menu, alt)} << Commits{} << true << Modifiers()
            << none << 0 << 0 << Keys{} << 0 << 1 << 0;
        QTest::newRow("end when not recording runs nothing")
            << QList<Step>{end()} << Commits{} << false << Modifiers() << none << 0 << 0 << Keys{}
            << 0 << 0 << 0;
        // The second begin is ignored while recording: one begin callback, and one press commits
        // once.
        QTest::newRow("begin twice, one monitor")
            << QList<Step>{begin(), begin(), press(Qt::Key_T, alt)} << Commits{optionT} << false
            << Modifiers() << none << 0 << 0 << Keys{} << 0 << 1 << 1;
        // Alt+T goes to the action and so is missing from the control's keys.
        QTest::newRow("not recording: keys and shortcuts work")
            << QList<Step>{press(Qt::Key_K), press(Qt::Key_T, alt)} << Commits{} << false
            << Modifiers() << none << 0 << 0 << Keys{Qt::Key_K} << 1 << 0 << 0;
    }

    void sequence() {
        QFETCH(QList<Step>, steps);
        QFETCH(QList<KeyCombination>, commits);
        QFETCH(bool, recording);
        QFETCH(Modifiers, pressed);
        QFETCH(OptionalRejection, rejection);
        QFETCH(int, modifierNotifications);
        QFETCH(int, rejectionNotifications);
        QFETCH(QList<int>, keysReachingTheControl);
        QFETCH(int, shortcutActivations);
        QFETCH(int, begins);
        QFETCH(int, ends);

        QWidget window;
        auto* control = new KeyTarget;
        control->setParent(&window);
        control->setFocusPolicy(Qt::StrongFocus);
        // A menu shortcut on the key recorded in most rows.
        auto* action = new QAction(&window);
        action->setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_T));
        // The shortcut works only once the action belongs to a widget of the active window.
        window.addAction(action);
        int activations = 0;
        connect(action, &QAction::triggered, [&] { ++activations; });
        window.show();
        window.activateWindow();
        // Without an active window, neither the focus nor the shortcut would take effect.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        control->setFocus();

        // Declared before the recorder and so destroyed after it: some rows end while still
        // recording.
        X11KeyEventMonitor monitoring;
        QList<KeyCombination> committed;
        int beginCalls = 0;
        int endCalls = 0;
        ShortcutRecorder recorder(
            monitoring, [&] { ++beginCalls; }, [&] { ++endCalls; },
            [&](const KeyCombination& combination) {
                committed << combination;
                return ShortcutRejection::validate(combination, {});
            });
        QSignalSpy modifierSpy(&recorder, &ShortcutRecorder::pressedModifiersChanged);
        QSignalSpy rejectionSpy(&recorder, &ShortcutRecorder::rejectionChanged);

        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Kind::begin:
                recorder.begin();
                break;
            case Step::Kind::end:
                recorder.end();
                break;
            case Step::Kind::reset:
                recorder.end();
                // Calls the commit callback directly, without a key event, and hands its answer to
                // the recorder as the views do.
                recorder.setRejection(recorder.onCommit()(step.resetTo));
                break;
            case Step::Kind::press:
            case Step::Kind::release:
                deliver(window.windowHandle(), step);
                break;
            }
        }

        QCOMPARE(committed, commits);
        QCOMPARE(recorder.isRecording(), recording);
        QCOMPARE(recorder.pressedModifiers(), pressed);
        QCOMPARE(recorder.rejection(), rejection);
        // The counts catch superfluous notifications that the final state alone would hide.
        QCOMPARE(modifierSpy.count(), modifierNotifications);
        QCOMPARE(rejectionSpy.count(), rejectionNotifications);
        QCOMPARE(control->pressedKeys, keysReachingTheControl);
        QCOMPARE(activations, shortcutActivations);
        QCOMPARE(beginCalls, begins);
        QCOMPARE(endCalls, ends);
    }

    void releasedWhileRecording_endsTheRecording() {
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        X11KeyEventMonitor monitoring;
        int endCalls = 0;
        {
            // The inner scope destroys the recorder while the monitor and the counter, which its
            // end callback writes to, are still alive.
            ShortcutRecorder recorder(
                monitoring, [] {}, [&] { ++endCalls; },
                [](const KeyCombination&) { return OptionalRejection(); });
            recorder.begin();
            QVERIFY(recorder.isRecording());
        }
        QCOMPARE(endCalls, 1);
    }
};

QTEST_MAIN(tst_ShortcutRecorderOverX11)
#include "tst_ShortcutRecorderOverX11.moc"
