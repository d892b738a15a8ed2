/*
 * Drives the shortcut settings section end to end over fakes: a stored shortcut goes into a
 * started AppModel, user steps reach the section's recorder, and the checks read the model, the
 * widgets and the hot key centre. Most cases are data-driven, with a list of steps replayed on a
 * fresh fixture for each row. Key presses travel through a fake monitor, except in the last test,
 * which sends window-system events through the X11 monitor. The fixture must outlive the section
 * built on it, so each test creates it first.
 */
#include "AppModel.h"
#include "FakeAppServices.h"
#include "FakeKeyEventMonitor.h"
#include "ScreenReaderAnnouncer.h"
#include "SettingsGroup.h"
#include "SettingsStore.h"
#include "ShortcutRecorderView.h"
#include "ShortcutSection.h"
#include "ShortcutSectionModel.h"
#include "X11KeyEventMonitor.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <qpa/qwindowsysteminterface.h>

using Modifiers = KeyCombination::Modifiers;

namespace {

const KeyCombination altT = KeyCombination::defaultShortcut();
// Modifiers::control is the key shown as Super and Modifiers::command the one shown as Ctrl: the
// label tests below expect "Maj+Super+…" for control with shift and "Ctrl+Maj+…" for command with
// shift.
const KeyCombination superAltT{17, Modifiers::control | Modifiers::option};
const KeyCombination ctrlAltK{40, Modifiers::command | Modifiers::option};
constexpr quint32 escapeKey = 53;

const QString recordingHint =
    QStringLiteral("Appuyez sur la combinaison voulue, ou sur Échap pour annuler.");
const QString launchFailure =
    QStringLiteral("Ce raccourci n'a pas pu être activé. Choisissez-en un autre.");

// What the user does, in order.
enum class Step { begin, end, pressT, pressCtrlAltK, escape, reset };

// A started model over fakes, its stored shortcut and refusals set before it starts.
struct Fixture {
    // Members are destroyed in reverse order, so the model goes before the monitor and the fakes.
    // The tests keep using `fakes` after take(), to press hot keys or change the layout under the
    // running model.
    FakeAppServices fakes;
    FakeKeyEventMonitor monitor;
    std::unique_ptr<AppModel> model;

    // The stored shortcut and the refusal have to be in place before start(), since starting is
    // what tries to register the shortcut. With altT stored and altTTaken true, the model
    // therefore comes up with a launch failure already set, before a section exists.
    explicit Fixture(KeyCombination stored = altT, bool altTTaken = false) {
        fakes.defaults->setValue(SettingsStore::translateShortcutKey, stored.toJson());
        if (altTTaken)
            fakes.hotKeyCenter->refuse(altT, HotKeyError::alreadyTaken());
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
    }

    // Replays the steps in order. Begin, end and reset call the section's model directly, while
    // key steps go to the fake monitor, so they have an effect on the section only while its
    // recorder is listening there.
    void run(ShortcutSectionModel& section, const QList<Step>& steps) {
        for (Step step : steps) {
            switch (step) {
            case Step::begin:
                section.recorder().begin();
                break;
            case Step::end:
                section.recorder().end();
                break;
            case Step::pressT:
                // Sent without modifiers, so the rules refuse it: this is how the tests produce a
                // missing-modifier refusal.
                monitor.keyDown(17);
                break;
            case Step::pressCtrlAltK:
                monitor.keyDown(ctrlAltK.keyCode, ctrlAltK.modifiers);
                break;
            case Step::escape:
                monitor.keyDown(escapeKey);
                break;
            case Step::reset:
                section.resetToDefault();
                break;
            }
        }
    }
};

// Records what the announcer says: the name it has each time it comes on screen, which is
// when the AT-SPI bridge reports it to screen readers.
class AnnouncementRecorder : public QObject {
public:
    // One entry for each show event, in order, so a repeated refusal appears twice rather than
    // being merged.
    QStringList notices;

protected:
    // The filter runs before the widget handles the event, so the name must already be set when
    // the announcer is shown. The cast holds because the filter is installed on a widget only.
    // Returning false lets the event go on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            notices << static_cast<QWidget*>(watched)->accessibleName();
        return false;
    }
};

} // namespace

// Both types are used as test data columns, which QTest stores as meta types. The macro
// specializes a global Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(KeyCombination)

class tst_ShortcutSection : public QObject {
    Q_OBJECT

private slots:
    // Window-system events are then handled inside the call that injects them, so the key tests
    // can check the outcome on the next line without running the event loop.
    void initTestCase() { QWindowSystemInterface::setSynchronousWindowSystemEvents(true); }

    // The footer and the message are never both expected to hold text. The rows fix the
    // precedence: the recording hint hides everything else, then a refusal wins over a launch
    // failure, and the launch failure shows when neither applies.
    void footer_data() {
        QTest::addColumn<bool>("altTTaken");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("message");

        const QString missingModifier = ShortcutRejection::missingModifier().message();
        using Steps = QList<Step>;
        QTest::newRow("nothing to say") << false << Steps{} << QString() << QString();
        QTest::newRow("recording: the hint")
            << false << Steps{Step::begin} << recordingHint << QString();
        QTest::newRow("refused combination: its message")
            << false << Steps{Step::begin, Step::pressT} << QString() << missingModifier;
        // Starting again drops the refusal at once, before another key is pressed, so the hint
        // takes its place.
        QTest::newRow("a new recording clears the refusal")
            << false << Steps{Step::begin, Step::pressT, Step::begin} << recordingHint << QString();
        QTest::newRow("cancelled recording: nothing")
            << false << Steps{Step::begin, Step::escape} << QString() << QString();
        QTest::newRow("launch failure") << true << Steps{} << QString() << launchFailure;
        QTest::newRow("launch failure while recording: the hint")
            << true << Steps{Step::begin} << recordingHint << QString();
        // The launch failure still holds here, as Alt+T remains unregistered, but the newer
        // refusal is the one displayed.
        QTest::newRow("launch failure and a refusal: the refusal")
            << true << Steps{Step::begin, Step::pressT} << QString() << missingModifier;
        // The fake centre refuses altT only, so Ctrl+Alt+K registers. The section then has a
        // working shortcut and both texts become empty.
        QTest::newRow("launch failure mended by a new shortcut")
            << true << Steps{Step::begin, Step::pressCtrlAltK} << QString() << QString();
        // Cancelling changes no shortcut, so the failure hidden by the hint has to come back once
        // the recording ends.
        QTest::newRow("launch failure stays after a cancelled recording")
            << true << Steps{Step::begin, Step::end} << QString() << launchFailure;
    }

    // The labels are compared as well as the model's strings. For a launch failure with no steps,
    // nothing changes after construction, so this also checks that the section fills its labels
    // from the state it finds when built.
    void footer() {
        QFETCH(bool, altTTaken);
        QFETCH(QList<Step>, steps);
        QFETCH(QString, footer);
        QFETCH(QString, message);

        Fixture f(altT, altTTaken);
        ShortcutSection section(*f.model, f.monitor, *f.fakes.keyboardLayout);
        f.run(section.model(), steps);

        QCOMPARE(section.model().footer(), footer);
        QCOMPARE(section.model().message(), message);
        QCOMPARE(section.group()->footerLabel()->text(), footer);
        QCOMPARE(section.group()->messageLabel()->text(), message);
    }

    // `offeredBefore` and `offeredAfter` say whether the reset button is visible on either side of
    // the click. It is offered exactly when the stored shortcut differs from Alt+T.
    void reset_data() {
        QTest::addColumn<KeyCombination>("stored");
        QTest::addColumn<bool>("altTTaken");
        QTest::addColumn<QList<Step>>("before");
        QTest::addColumn<bool>("offeredBefore");
        QTest::addColumn<bool>("offeredAfter");
        QTest::addColumn<KeyCombination>("storedAfter");
        QTest::addColumn<QString>("message");

        using Steps = QList<Step>;
        QTest::newRow("Alt+T stored: no reset offered")
            << altT << false << Steps{} << false << false << altT << QString();
        QTest::newRow("another shortcut: reset brings Alt+T back")
            << superAltT << false << Steps{} << true << false << altT << QString();
        // The hot key is unregistered while recording, so the reset must end the recording and
        // leave Alt+T as the one registered combination, not the old shortcut beside it.
        QTest::newRow("reset during a recording ends it first")
            << superAltT << false << Steps{Step::begin} << true << false << altT << QString();
        // The stored Super+Alt+T registers normally at start. The reset then tries Alt+T, is
        // refused, and must leave Super+Alt+T both stored and registered, with the button still
        // offered so the user can try again.
        QTest::newRow("Alt+T held by another application: refused, nothing changes")
            << superAltT << true << Steps{} << true << true << superAltT
            << ShortcutRejection::registrationFailed().message();
    }

    void reset() {
        QFETCH(KeyCombination, stored);
        QFETCH(bool, altTTaken);
        QFETCH(QList<Step>, before);
        QFETCH(bool, offeredBefore);
        QFETCH(bool, offeredAfter);
        QFETCH(KeyCombination, storedAfter);
        QFETCH(QString, message);

        Fixture f(stored, altTTaken);
        ShortcutSection section(*f.model, f.monitor, *f.fakes.keyboardLayout);
        // isVisible() is true only when the parents are shown too, so without this the reset
        // button would count as hidden in every row.
        section.show();
        f.run(section.model(), before);
        QCOMPARE(section.resetButton()->isVisible(), offeredBefore);

        // In the row where Alt+T is already stored there is no button to press, and the checks
        // below confirm that nothing moved.
        if (offeredBefore)
            section.resetButton()->click();

        QVERIFY(!section.model().recorder().isRecording());
        // Counts the key monitors still installed on the fake. One left behind would mean that
        // keys are still being captured after the recording.
        QCOMPARE(f.monitor.liveMonitors(), 0);
        QCOMPARE(section.resetButton()->isVisible(), offeredAfter);
        QCOMPARE(f.model->settings().translateShortcut(), storedAfter);
        // Compares the whole list, so a leftover registration fails as surely as a missing one.
        QCOMPARE(f.fakes.hotKeyCenter->registered(), QList<KeyCombination>{storedAfter});
        QCOMPARE(section.model().message(), message);
    }

    // Follows two refusals with the same text, with a recording and an accepted shortcut between
    // them. Screen readers are told on each show, so the announcer must be hidden again before it
    // can repeat the same words.
    void refusal_isReadOutOnceForEachNewRefusal() {
        Fixture f;
        ShortcutSection section(*f.model, f.monitor, *f.fakes.keyboardLayout);
        section.show();
        auto* announcer = section.findChild<ScreenReaderAnnouncer*>();
        QVERIFY(announcer);
        AnnouncementRecorder recorder;
        announcer->installEventFilter(&recorder);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(announcer);
        // A notification that takes no focus can be read out without moving the user away from the
        // recorder control.
        QCOMPARE(element->role(), QAccessible::Notification);
        QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);

        const QString missingModifier = ShortcutRejection::missingModifier().message();
        f.run(section.model(), {Step::begin, Step::pressT});
        QCOMPARE(recorder.notices, QStringList{missingModifier});
        QCOMPARE(element->text(QAccessible::Name), missingModifier);
        // Beginning a recording clears the refusal and hides the announcer. If it stayed visible,
        // the next identical refusal would cause no show event and would go unheard.
        f.run(section.model(), {Step::begin});
        QVERIFY(!announcer->isVisible());
        // An accepted combination adds no notice: the list still holds the single entry from the
        // first refusal.
        f.run(section.model(), {Step::pressCtrlAltK});
        QCOMPARE(recorder.notices, QStringList{missingModifier});
        f.run(section.model(), {Step::begin, Step::pressT});
        QCOMPARE(recorder.notices, (QStringList{missingModifier, missingModifier}));
    }

    // Walks the control through idle, recording, cancelled and idle again, checking the visible
    // text and the accessible description at each stage, and the hot key registration during and
    // after the recording.
    void recorderControl_followsTheRecording() {
        Fixture f;
        ShortcutSection section(*f.model, f.monitor, *f.fakes.keyboardLayout);
        section.show();
        ShortcutRecorderView* view = section.recorderView();
        QPushButton* control = view->control();
        const QString shortcut = f.model->shortcutDisplay();
        const QString spoken =
            f.model->settings().translateShortcut().spokenDescription(*f.fakes.keyboardLayout);
        const QString hint = QStringLiteral("Activez pour enregistrer un nouveau raccourci");

        QCOMPARE(control->text(), shortcut);
        QCOMPARE(control->accessibleName(),
                 QStringLiteral("Raccourci de Traduire et remplacer la sélection"));
        // The description joins the spoken form of the shortcut and the hint, while the visible
        // text keeps the short form. While recording, only the first half changes.
        QCOMPARE(control->accessibleDescription(), spoken + QStringLiteral(". ") + hint);
        QVERIFY(!view->cancelButton()->isVisible());

        control->click();
        QVERIFY(section.model().recorder().isRecording());
        // Nothing is registered during a recording, so the current shortcut can be typed into the
        // recorder without firing. Cancelling has to register it again, as checked further down.
        QCOMPARE(f.fakes.hotKeyCenter->registered(), QList<KeyCombination>{});
        QCOMPARE(control->text(), QStringLiteral("Tapez un raccourci…"));
        QCOMPARE(control->accessibleDescription(),
                 QStringLiteral("En attente d'un raccourci. ") + hint);
        QVERIFY(view->cancelButton()->isVisible());
        // Modifiers held without a key update the label but commit nothing: the recording goes on
        // until a key, a cancel or a second click.
        f.monitor.flagsChanged(Modifiers::command | Modifiers::shift);
        QCOMPARE(control->text(), QStringLiteral("Ctrl+Maj+…"));

        view->cancelButton()->click();
        QVERIFY(!section.model().recorder().isRecording());
        QCOMPARE(control->text(), shortcut);
        QVERIFY(!view->cancelButton()->isVisible());
        QCOMPARE(f.fakes.hotKeyCenter->registered(), QList<KeyCombination>{altT});

        // The control works as a toggle: the first click starts a recording and the second ends
        // it.
        control->click();
        control->click();
        QVERIFY(!section.model().recorder().isRecording());
    }

    void labelText_data() {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<Modifiers>("held");
        QTest::addColumn<QString>("expected");

        const QString shortcut = QStringLiteral("stored");
        QTest::newRow("not recording: the shortcut") << false << Modifiers() << shortcut;
        // Held modifiers count only while recording. With `recording` false the stored caption is
        // returned unchanged, even with Ctrl down.
        QTest::newRow("not recording, keys held: the shortcut")
            << false << Modifiers::command << shortcut;
        QTest::newRow("recording, nothing held")
            << true << Modifiers() << QStringLiteral("Tapez un raccourci…");
        // The order in the label is fixed, whatever the order of the flags: control is written
        // first here, yet Maj comes before Super.
        QTest::newRow("recording, Super and Maj held")
            << true << (Modifiers::control | Modifiers::shift) << QStringLiteral("Maj+Super+…");
    }

    void labelText() {
        QFETCH(bool, recording);
        QFETCH(Modifiers, held);
        QFETCH(QString, expected);
        QCOMPARE(ShortcutRecorderView::labelText(recording, held, QStringLiteral("stored")),
                 expected);
    }

    void recording_endsWhenTheWindowGoesAway_data() {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("another window becomes active") << false;
        QTest::newRow("the window is closed") << true;
    }

    // Both ways out must end the recording, remove the key monitor and register the shortcut
    // again. Otherwise the application would keep listening for keys, and Alt+T would stay dead,
    // with no window in front to show why.
    void recording_endsWhenTheWindowGoesAway() {
        QFETCH(bool, byClosing);
        Fixture f;
        ShortcutSection section(*f.model, f.monitor, *f.fakes.keyboardLayout);
        section.show();
        section.activateWindow();
        // The section must really be active first, since it can lose activation only after having
        // had it.
        QVERIFY(QTest::qWaitForWindowActive(&section));
        section.recorderView()->control()->click();
        QVERIFY(section.model().recorder().isRecording());

        // Declared outside the branch so that it stays open, and active, while the checks below
        // run.
        QWidget other;
        if (byClosing) {
            section.close();
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }

        QVERIFY(!section.model().recorder().isRecording());
        QCOMPARE(f.monitor.liveMonitors(), 0);
        // The global shortcut works again.
        QVERIFY(f.fakes.hotKeyCenter->press(altT));
    }

    // The key code stays 17 while its character becomes "y", so the stored shortcut is the same
    // but its captions must change from T to Y. The visible text, the spoken text and the
    // accessible description all have to follow.
    void keyboardLayoutChange_rebuildsBothCaptions() {
        Fixture f;
        ShortcutSection section(*f.model, f.monitor, *f.fakes.keyboardLayout);
        QSignalSpy changes(&section.model(), &ShortcutSectionModel::shortcutChanged);
        const QString before = section.model().spokenShortcut();

        f.fakes.keyboardLayout->setCharacter(17, QStringLiteral("y"));
        f.fakes.changeKeyboardLayout();

        // One signal is expected for the whole change, although two captions are rebuilt.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(section.recorderView()->control()->text(), f.model->shortcutDisplay());
        QVERIFY(section.recorderView()->control()->text().endsWith(QLatin1Char('Y')));
        QVERIFY(section.model().spokenShortcut().endsWith(QLatin1Char('Y')));
        QVERIFY(section.model().spokenShortcut() != before);
        QVERIFY(section.recorderView()->control()->accessibleDescription().startsWith(
            section.model().spokenShortcut()));
    }

    void keyCaptionWithAmpersand_isShownAsItIs() {
        Fixture f(KeyCombination{18, Modifiers::option});
        f.fakes.keyboardLayout->setCharacter(18, QStringLiteral("&"));
        // The layout changes before the section exists, so the control must take the current
        // caption when it is built rather than wait for a change signal.
        f.fakes.changeKeyboardLayout();
        ShortcutSection section(*f.model, f.monitor, *f.fakes.keyboardLayout);
        QVERIFY(f.model->shortcutDisplay().endsWith(QLatin1Char('&')));
        // A button's "&&" is drawn as one "&", never as a mnemonic.
        QCOMPARE(
            section.recorderView()->control()->text(),
            QString(f.model->shortcutDisplay()).replace(QStringLiteral("&"), QStringLiteral("&&")));
    }

    // With the application's own key monitor: the keys that close a dialog, press its default
    // button or quit reach the recorder instead, while recording.
    void recordingKeys_reachTheRecorderOnly_data() {
        // `key` is what Qt matches for shortcuts and dialog keys, and `xKeycode` is the native
        // code that travels in the same event. `committed` means that the key was handed to the
        // rules as a candidate, not that it was accepted.
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("xKeycode");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("committed");

        QTest::newRow("Escape cancels")
            << int(Qt::Key_Escape) << 9u << Qt::KeyboardModifiers() << false;
        QTest::newRow("Return is recorded")
            << int(Qt::Key_Return) << 36u << Qt::KeyboardModifiers() << true;
        QTest::newRow("Ctrl+Q is recorded")
            << int(Qt::Key_Q) << 24u << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    }

    void recordingKeys_reachTheRecorderOnly() {
        QFETCH(int, key);
        QFETCH(quint32, xKeycode);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, committed);

        Fixture f;
        X11KeyEventMonitor monitoring;
        // Declared after the monitor and the fixture, so it is destroyed first. It owns the
        // section through the layout, and the section still refers to the monitor and the model
        // while it is torn down.
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        auto* section = new ShortcutSection(*f.model, monitoring, *f.fakes.keyboardLayout);
        layout->addWidget(section);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        // Return in a dialog clicks the default button, so `okClicks` would rise if the key got
        // past the recorder.
        ok->setDefault(true);
        layout->addWidget(ok);
        int okClicks = 0;
        connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
        auto* quit = new QAction(&window);
        // Gives Ctrl+Q a live shortcut in this window, so a leaked key press shows up in `quits`.
        quit->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));
        window.addAction(quit);
        int quits = 0;
        connect(quit, &QAction::triggered, [&] { ++quits; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QPushButton* control = section->recorderView()->control();
        control->setFocus();
        control->click();
        QVERIFY(section->model().recorder().isRecording());

        QWindowSystemInterface::handleExtendedKeyEvent(window.windowHandle(), QEvent::KeyPress, key,
                                                       modifiers, xKeycode, 0, 0);
        QWindowSystemInterface::handleExtendedKeyEvent(window.windowHandle(), QEvent::KeyRelease,
                                                       key, modifiers, xKeycode, 0, 0);

        QVERIFY(!section->model().recorder().isRecording());
        QVERIFY(window.isVisible());
        // A rejected dialog also has result 0, so this rules out acceptance only. The visibility
        // check above is what shows that Escape did not close the window.
        QCOMPARE(window.result(), 0);
        QCOMPARE(okClicks, 0);
        QCOMPARE(quits, 0);
        // A committed key is judged by the rules: none of these is acceptable alone.
        QCOMPARE(section->model().recorder().rejection().has_value(), committed);
        // Escape commits nothing and the other two keys are refused, so the stored shortcut is
        // Alt+T in every row.
        QCOMPARE(f.model->settings().translateShortcut(), altT);
    }
};

QTEST_MAIN(tst_ShortcutSection)
#include "tst_ShortcutSection.moc"
