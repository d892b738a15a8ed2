/*
 * Checks the onboarding step that displays and records the translation shortcut, inside the real
 * assistant window. The fixture stores a shortcut in fake settings, starts the model and walks the
 * window to this step; key presses are then sent through a fake event monitor. Tests compare the
 * caps, status line, buttons and spoken description with the stored shortcut. They also check that
 * a recording, during which the global hot keys are suspended, leaves no monitor behind and
 * restores the registration however it ends.
 */
#include "AppModel.h"
#include "FakeAppServices.h"
#include "HotKeyController.h"
#include "OnboardingBottomBar.h"
#include "OnboardingButton.h"
#include "OnboardingFlowModel.h"
#include "OnboardingKeycaps.h"
#include "OnboardingRowButton.h"
#include "OnboardingShortcutStep.h"
#include "OnboardingShortcutStepModel.h"
#include "OnboardingStatusText.h"
#include "OnboardingWindow.h"
#include "ScreenReaderAnnouncer.h"
#include "SettingsStore.h"
#include "ShortcutRecorder.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using Modifiers = KeyCombination::Modifiers;
using Button = OnboardingShortcutStepModel::Button;

namespace {

// The modifier names do not match the labels on the caps: Modifiers::command appears as Ctrl and
// Modifiers::shift as Maj, so {96, command | shift} reads Ctrl, Maj, F5.
const KeyCombination altT = KeyCombination::defaultShortcut();
const KeyCombination superCtrlAltK{40, Modifiers::control | Modifiers::command | Modifiers::option};
const KeyCombination ctrlShiftF5{96, Modifiers::command | Modifiers::shift};
constexpr quint32 keyC = 8;
constexpr quint32 escape = 53;

const QString hint = QStringLiteral("Cliquez sur les touches pour choisir une autre combinaison.");
const QString recordingHint =
    QStringLiteral("Appuyez sur la combinaison voulue, ou sur Échap pour annuler.");
const QString launchFailure =
    QStringLiteral("Ce raccourci n'a pas pu être activé. Choisissez-en un autre.");
const QString capsName = QStringLiteral("Raccourci de Traduire et remplacer la sélection");
const QString capsHint = QStringLiteral("Activez pour enregistrer un nouveau raccourci");

// The assistant opened on its shortcut step over a stored shortcut, which the desktop may refuse
// to register.
struct Fixture {
    // The window uses both the model and the fakes, so it is declared after them and destroyed
    // before them.
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<OnboardingWindow> window;
    // Read through a callback each time the window asks, so a test can change it after the window
    // is built. While true, steps change without sliding.
    bool reduceMotion = true;

    explicit Fixture(const KeyCombination& stored = altT, bool refusedAtLaunch = false) {
        // Gives key 40 its letter, without which the caps could not be expected to show K for
        // superCtrlAltK.
        fakes.keyboardLayout->setCharacter(40, QStringLiteral("k"));
        // The shortcut goes into the settings before the model exists, as if left there by an
        // earlier run.
        fakes.defaults->setValue(SettingsStore::translateShortcutKey, stored.toJson());
        // The refusal must be in place before start(), which registers the stored shortcut.
        if (refusedAtLaunch)
            fakes.hotKeyCenter->refuse(stored, HotKeyError::alreadyTaken());
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
        window = std::make_unique<OnboardingWindow>(
            *model, *fakes.keyboardLayout, fakes.keyEvents, [this] { return reduceMotion; }, [] {});
    }
    bool show() {
        window->show();
        // The window must really be active: a recording ends when another window comes to the
        // front, so an inactive one would spoil the tests.
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        // Only walks forward, and stops at once if the assistant already opened on the shortcut
        // step.
        while (window->flow().step() < OnboardingStep::shortcut)
            window->flow().advance();
        return page() != nullptr;
    }
    // Null while the window is on another step. step() and capsDescription() dereference the
    // result, so they may be used only after show() succeeded.
    OnboardingShortcutStep* page() const {
        return qobject_cast<OnboardingShortcutStep*>(window->page());
    }
    OnboardingShortcutStepModel& step() const { return page()->model(); }
    KeyCombination stored() const { return model->settings().translateShortcut(); }
    QString capsDescription() const {
        return QAccessible::queryAccessibleInterface(&page()->capsButton())
            ->text(QAccessible::Description);
    }
    // Three separate traces of a recording: the step's own state, the key event monitor and the
    // suspended hot keys. It reads the window's current page, so it serves only while that is
    // still this step.
    bool recordingEndedCleanly() const {
        return !step().isRecording() && fakes.keyEvents.liveMonitors() == 0 &&
               !model->hotKeys().isSuspended();
    }
};

} // namespace

class tst_OnboardingShortcutStep : public QObject {
    Q_OBJECT

private slots:
    // What the card shows for each stored shortcut and each moment of a recording.
    void card_data() {
        QTest::addColumn<KeyCombination>("stored");
        QTest::addColumn<bool>("refusedAtLaunch");
        // "" nothing; "record" starts a recording; "hold" also holds Maj and Ctrl; "ctrl-c"
        // records Ctrl+C.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<Button>("button");
        QTest::addColumn<QString>("spoken");

        QTest::newRow("Alt+T") << altT << false << "" << QStringList{"Alt", "T"} << hint << false
                               << Button::none << "Alt T";
        // The caps use the short label Ctrl while the description says the word in full, Contrôle.
        QTest::newRow("a custom shortcut can go back to Alt+T")
            << superCtrlAltK << false << "" << QStringList{"Ctrl", "Alt", "Super", "K"} << hint
            << false << Button::reset << "Contrôle Alt Super K";
        // A refused shortcut stays on the caps, and there is nothing to reset since it already is
        // the default.
        QTest::newRow("refused at launch: said in red, no reset for Alt+T")
            << altT << true << "" << QStringList{"Alt", "T"} << launchFailure << true
            << Button::none << "Alt T";
        QTest::newRow("recording, nothing held")
            << altT << false << "record" << QStringList{"…"} << recordingHint << false
            << Button::cancel << "En attente d'un raccourci";
        // The held modifiers replace nothing in the settings; they precede the "…" cap, and the
        // spoken text stays the same as with none held.
        QTest::newRow("recording with Maj and Ctrl held")
            << altT << false << "hold" << QStringList{"Ctrl", "Maj", "…"} << recordingHint << false
            << Button::cancel << "En attente d'un raccourci";
        QTest::newRow("recording comes before a failure at launch")
            << altT << true << "record" << QStringList{"…"} << recordingHint << false
            << Button::cancel << "En attente d'un raccourci";
        // The refusal ends the recording: the caps show the stored shortcut again and the cancel
        // button is gone.
        QTest::newRow("Ctrl+C refused, Alt+T kept")
            << altT << false << "ctrl-c" << QStringList{"Alt", "T"}
            << ShortcutRejection::usedByApps().message() << true << Button::none << "Alt T";
    }

    void card() {
        QFETCH(KeyCombination, stored);
        QFETCH(bool, refusedAtLaunch);
        QFETCH(QString, action);
        QFETCH(QStringList, caps);
        QFETCH(QString, status);
        QFETCH(bool, isError);
        QFETCH(Button, button);
        QFETCH(QString, spoken);
        Fixture f(stored, refusedAtLaunch);
        QVERIFY(f.show());
        // Each non-empty action begins with this click, which starts the recording; "record" stops
        // there.
        if (!action.isEmpty())
            QTest::mouseClick(&f.page()->capsButton(), Qt::LeftButton);
        if (action == QLatin1String("hold"))
            f.fakes.keyEvents.flagsChanged(Modifiers::shift | Modifiers::command);
        if (action == QLatin1String("ctrl-c"))
            QVERIFY(f.fakes.keyEvents.keyDown(keyC, Modifiers::command));

        QCOMPARE(f.page()->keycaps().keys(), caps);
        // The highlight marks a recording and nothing else, so the two must agree in every row.
        QCOMPARE(f.page()->keycaps().isHighlighted(), f.step().isRecording());
        QCOMPARE(f.page()->status().text(), status);
        QCOMPARE(f.page()->status().tone(), isError ? OnboardingStatusText::Tone::error
                                                    : OnboardingStatusText::Tone::secondary);
        QCOMPARE(f.step().button(), button);
        // Cancel and reset are never offered together, as each is visible only for its own value
        // of button().
        QCOMPARE(f.page()->cancelButton().isVisible(), button == Button::cancel);
        QCOMPARE(f.page()->resetButton().isVisible(), button == Button::reset);
        QCOMPARE(f.capsDescription(), spoken + QStringLiteral(". ") + capsHint);
        // No action in the table completes a valid recording, so the stored shortcut has to be the
        // one the row began with.
        QCOMPARE(f.stored(), stored);
    }

    void capsButton_readsAsOneButton() {
        Fixture f;
        QVERIFY(f.show());
        QAccessibleInterface* caps = QAccessible::queryAccessibleInterface(&f.page()->capsButton());
        QCOMPARE(caps->role(), QAccessible::Button);
        QCOMPARE(caps->text(QAccessible::Name), capsName);
        QCOMPARE(caps->childCount(), 0);
        // Pressed through the accessibility interface, as a screen reader would, instead of with
        // the mouse.
        caps->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(f.step().isRecording());

        // Another layout renames the key, in the caps and in what is said of them.
        f.step().endRecording();
        // Key 17 is the one in Alt+T. The new character takes effect on the page once the layout
        // change is reported.
        f.fakes.keyboardLayout->setCharacter(17, QStringLiteral("z"));
        f.fakes.changeKeyboardLayout();
        QCOMPARE(f.page()->keycaps().keys(), (QStringList{"Alt", "Z"}));
        QCOMPARE(f.capsDescription(), QStringLiteral("Alt Z. ") + capsHint);
    }

    void recordedShortcut_isAppliedAndItsRefusalAnnounced() {
        Fixture f;
        QVERIFY(f.show());
        QSignalSpy announcements(&f.step(), &OnboardingShortcutStepModel::announcement);
        QTest::mouseClick(&f.page()->capsButton(), Qt::LeftButton);
        QVERIFY(f.fakes.keyEvents.keyDown(keyC, Modifiers::command));
        // The refusal is said exactly once, with the same message that the status line shows.
        QCOMPARE(announcements.count(), 1);
        QCOMPARE(announcements.first().first().toString(),
                 ShortcutRejection::usedByApps().message());
        QCOMPARE(f.page()->announcer().accessibleName(), ShortcutRejection::usedByApps().message());

        // The refused attempt ended the recording, so the caps must be pressed again to start
        // another.
        QTest::mouseClick(&f.page()->capsButton(), Qt::LeftButton);
        QVERIFY(f.fakes.keyEvents.keyDown(96, Modifiers::command | Modifiers::shift));
        QCOMPARE(f.stored(), ctrlShiftF5);
        QCOMPARE(f.page()->keycaps().keys(), (QStringList{"Ctrl", "Maj", "F5"}));
        // A success clears the earlier error from the status line and adds no announcement: the
        // count stays at 1.
        QCOMPARE(f.page()->status().text(), hint);
        QCOMPARE(f.step().button(), Button::reset);
        QCOMPARE(announcements.count(), 1);
    }

    void reset_data() {
        QTest::addColumn<bool>("altTTaken");
        QTest::addColumn<KeyCombination>("stored");
        QTest::addColumn<QString>("status");
        QTest::addColumn<Button>("button");
        QTest::newRow("back to Alt+T") << false << altT << hint << Button::none;
        // The failed reset leaves the custom shortcut stored, explains why and keeps the reset
        // button for another try.
        QTest::newRow("Alt+T held by another program")
            << true << ctrlShiftF5 << ShortcutRejection::registrationFailed().message()
            << Button::reset;
    }

    void reset() {
        QFETCH(bool, altTTaken);
        QFETCH(KeyCombination, stored);
        QFETCH(QString, status);
        QFETCH(Button, button);
        Fixture f(ctrlShiftF5);
        // The model has already started with Ctrl+Maj+F5, so this refusal concerns only the later
        // attempt to register Alt+T.
        if (altTTaken)
            f.fakes.hotKeyCenter->refuse(altT, HotKeyError::alreadyTaken());
        QVERIFY(f.show());
        QSignalSpy announcements(&f.step(), &OnboardingShortcutStepModel::announcement);
        // Pressed while recording: the recording ends first.
        QTest::mouseClick(&f.page()->capsButton(), Qt::LeftButton);
        // Called on the model because the page shows the cancel button, not the reset button,
        // while recording.
        f.step().resetToDefault();

        QVERIFY(f.recordingEndedCleanly());
        QCOMPARE(f.stored(), stored);
        QCOMPARE(f.page()->status().text(), status);
        QCOMPARE(f.step().button(), button);
        QCOMPARE(announcements.count(), altTTaken ? 1 : 0);
        // Exactly one registration must remain. When Alt+T is refused, that is the previous
        // shortcut, still working after the failed attempt.
        QCOMPARE(f.fakes.hotKeyCenter->registered(), QList<KeyCombination>{stored});
    }

    // However it ends, a recording commits nothing and gives the keyboard back.
    void recording_ends_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Échap") << "escape";
        QTest::newRow("Annuler") << "cancel";
        QTest::newRow("the caps again") << "caps";
        QTest::newRow("another window in front") << "deactivate";
        QTest::newRow("Continuer, the page still sliding away") << "continue";
        QTest::newRow("Retour, the page still sliding away") << "back";
        QTest::newRow("the window closed") << "close";
    }

    void recording_ends() {
        QFETCH(QString, how);
        Fixture f(ctrlShiftF5);
        QVERIFY(f.show());
        QTest::mouseClick(&f.page()->capsButton(), Qt::LeftButton);
        // Establishes that a recording is running and the hot keys are suspended; otherwise the
        // checks at the end would pass without proving anything.
        QVERIFY(f.step().isRecording());
        QVERIFY(f.model->hotKeys().isSuspended());
        // Kept because the window's current page may be another one after Continuer or Retour.
        OnboardingShortcutStep* page = f.page();
        // Only these two leave the step, and with motion allowed the old page stays visible while
        // it slides away.
        f.reduceMotion = how != QLatin1String("continue") && how != QLatin1String("back");
        // Declared outside the branch so that it stays in front until the checks are done.
        QWidget other;
        if (how == QLatin1String("escape"))
            QVERIFY(f.fakes.keyEvents.keyDown(escape));
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(&page->cancelButton(), Qt::LeftButton);
        if (how == QLatin1String("caps"))
            QTest::mouseClick(&page->capsButton(), Qt::LeftButton);
        if (how == QLatin1String("deactivate")) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        if (how == QLatin1String("continue"))
            QTest::mouseClick(&f.window->bottomBar().primaryButton(), Qt::LeftButton);
        if (how == QLatin1String("back"))
            QTest::mouseClick(&f.window->bottomBar().backButton(), Qt::LeftButton);
        if (how == QLatin1String("close"))
            f.window->close();

        // Confirms that the page is still on screen, so the recording was ended by leaving the
        // step and not by the page being hidden.
        if (!f.reduceMotion)
            QVERIFY(f.window->isSliding() && page->isVisible());
        // The monitor and the hot keys are checked directly, as recordingEndedCleanly() would ask
        // whichever page the window now has.
        QCOMPARE(f.fakes.keyEvents.liveMonitors(), 0);
        QVERIFY(!f.model->hotKeys().isSuspended());
        QCOMPARE(f.stored(), ctrlShiftF5);
        // The custom shortcut must be registered again, once, with nothing left over from the
        // recording.
        QCOMPARE(f.fakes.hotKeyCenter->registered(), QList<KeyCombination>{ctrlShiftF5});
    }
};

QTEST_MAIN(tst_OnboardingShortcutStep)
#include "tst_OnboardingShortcutStep.moc"
