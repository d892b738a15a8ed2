/*
 * Checks how AppModel ties its services together: the global hot key, requests for settings or
 * onboarding, failure notifications, the updater and the taskbar presence. A test makes a Fixture,
 * prepares the fakes, has the model built or also started, then drives the model or a fake and
 * reads the outcome from both. Whatever the model reads while it is built or started must be set
 * on the fakes beforehand; changes made later play the system changing under a running model. A
 * test with a _data twin runs once for each row of that table.
 */
#include "AppModel.h"
#include "AppUpdater.h"
#include "DeepLWebPages.h"
#include "FailureNotification.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "HotKeyController.h"
#include "NotificationResponder.h"
#include "SettingsStore.h"
#include "SymbolicHotKeys.h"
#include "TranslateSelectionCoordinator.h"
#include "UpdateEngineBridge.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Modifiers = KeyCombination::Modifiers;
using RejectionKind = ShortcutRejection::Kind;

// QTest::addColumn and QFETCH find a column's type through Qt's meta-type system, so the types
// used in the tables below are declared to it here, before their first use.
Q_DECLARE_METATYPE(KeyCombination)
Q_DECLARE_METATYPE(std::optional<RejectionKind>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<ReservedShortcut>)
Q_DECLARE_METATYPE(QList<KeyCombination>)

namespace {

// Tests that store no shortcut expect this one to be registered by start().
const KeyCombination altT = KeyCombination::defaultShortcut();
// Ctrl+Alt+K and Ctrl+Alt+L on this desktop (command and option).
const KeyCombination ctrlAltK{40, Modifiers::command | Modifiers::option};
const KeyCombination ctrlAltL{37, Modifiers::command | Modifiers::option};
const HotKeyError taken = HotKeyError::alreadyTaken();

// The model over fakes; the test sets the fakes up before build().
struct Fixture {
    // Declared before the model, so destroyed after it: the model withdraws its responder from the
    // fake desktop while it is being destroyed, and the fakes must still exist then.
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;

    // Leaves the model unstarted, for tests that look at it or change something between building
    // and starting, such as the launch decision about onboarding or the wrapped update handler.
    AppModel& build() {
        model = std::make_unique<AppModel>(fakes.take());
        return *model;
    }
    AppModel& start() {
        build().start();
        return *model;
    }
    QList<KeyCombination> registered() const { return fakes.hotKeyCenter->registered(); }
    // applyShortcut() compares this number before and after its call, to tell a shortcut that was
    // stored from one that was refused or needed no work.
    int shortcutWrites() const {
        return int(fakes.defaults->writtenKeys().count(SettingsStore::translateShortcutKey));
    }
};

} // namespace

class tst_AppModel : public QObject {
    Q_OBJECT

private slots:
    // The column "registers" says whether the hot key center is asked, not whether it agrees: a
    // refusal by the system has it true, a refusal by the model's own rules has it false. "stored"
    // and "boundAfter" differ in one row, where the start failed and the new shortcut is refused
    // too: altT is still stored, yet nothing is bound.
    void applyShortcut_data() {
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<KeyCombination>("combination");
        QTest::addColumn<QList<ReservedShortcut>>("systemReserved");
        QTest::addColumn<bool>("systemRefuses");
        QTest::addColumn<std::optional<RejectionKind>>("rejection");
        QTest::addColumn<std::optional<QString>>("rejectionName");
        QTest::addColumn<bool>("registers");
        QTest::addColumn<KeyCombination>("stored");
        QTest::addColumn<QList<KeyCombination>>("boundAfter");
        QTest::addColumn<bool>("errorAfter");

        // An empty optional in the rejection column means that the shortcut is accepted.
        const std::optional<RejectionKind> accepted;
        const std::optional<QString> noName;
        const KeyCombination commandTab{48, Modifiers::command};
        const QList<ReservedShortcut> none;

        // The combination is already bound, so the model accepts it without calling the center and
        // without writing it again.
        QTest::newRow("the stored shortcut, bound")
            << false << altT << none << false << accepted << noName << false << altT << QList{altT}
            << false;
        // The same combination as stored, but with nothing bound: equality with the stored value
        // alone must not end the call early, or the user could never get the shortcut back by
        // recording it again.
        QTest::newRow("the stored shortcut after a failed start retries it")
            << true << altT << none << false << accepted << noName << true << altT << QList{altT}
            << false;
        QTest::newRow("a fixed reserved shortcut")
            << false << commandTab << none << false
            << std::optional(RejectionKind::reservedBySystem)
            << std::optional(QStringLiteral("changement d'app")) << false << altT << QList{altT}
            << false;
        QTest::newRow("a shortcut the system has enabled")
            << false << ctrlAltK
            << QList{ReservedShortcut{ctrlAltK, QStringLiteral("recherche du bureau")}} << false
            << std::optional(RejectionKind::reservedBySystem)
            << std::optional(QStringLiteral("recherche du bureau")) << false << altT << QList{altT}
            << false;
        QTest::newRow("no modifier") << false << KeyCombination{40, {}} << none << false
                                     << std::optional(RejectionKind::missingModifier) << noName
                                     << false << altT << QList{altT} << false;
        QTest::newRow("used by applications")
            << false << KeyCombination{40, Modifiers::command} << none << false
            << std::optional(RejectionKind::usedByApps) << noName << false << altT << QList{altT}
            << false;
        // The center is asked and refuses, and altT must end up bound as before. The refusal goes
        // back to the caller as a rejection only; hasHotKeyError() stays false because a working
        // shortcut remains.
        QTest::newRow("refused by the system: the old binding stays")
            << false << ctrlAltK << none << true << std::optional(RejectionKind::registrationFailed)
            << noName << true << altT << QList{altT} << false;
        // Here there is no old binding to return to, so the error from the start remains and,
        // being unchanged, is not signalled again.
        QTest::newRow("refused by the system after a failed start: the error stays")
            << true << ctrlAltK << none << true << std::optional(RejectionKind::registrationFailed)
            << noName << true << altT << QList<KeyCombination>{} << true;
        QTest::newRow("a new shortcut") << false << ctrlAltK << none << false << accepted << noName
                                        << true << ctrlAltK << QList{ctrlAltK} << false;
        QTest::newRow("a new shortcut after a failed start clears the error")
            << true << ctrlAltK << none << false << accepted << noName << true << ctrlAltK
            << QList{ctrlAltK} << false;
    }

    void applyShortcut() {
        QFETCH(bool, startFails);
        QFETCH(KeyCombination, combination);
        QFETCH(QList<ReservedShortcut>, systemReserved);
        QFETCH(bool, systemRefuses);
        QFETCH(std::optional<RejectionKind>, rejection);
        QFETCH(std::optional<QString>, rejectionName);
        QFETCH(bool, registers);
        QFETCH(KeyCombination, stored);
        QFETCH(QList<KeyCombination>, boundAfter);
        QFETCH(bool, errorAfter);

        Fixture f;
        // start() registers the stored shortcut, so the refusal has to be in place before it.
        if (startFails)
            f.fakes.hotKeyCenter->refuse(altT, taken);
        AppModel& model = f.start();
        QCOMPARE(model.hasHotKeyError(), startFails);
        // Lifts the refusal made for the start, so that the retry row can succeed. In the rows
        // whose start went well this changes nothing they check.
        f.fakes.hotKeyCenter->accept(altT);
        f.fakes.systemShortcuts->shortcuts = systemReserved;
        if (systemRefuses)
            f.fakes.hotKeyCenter->refuse(combination, taken);
        // Both counts are taken after start(), whose own registration would otherwise be mistaken
        // for work done by applyShortcut().
        const int callsBefore = f.fakes.hotKeyCenter->registerCalls();
        const int writesBefore = f.shortcutWrites();
        QSignalSpy errorChanges(&model, &AppModel::hotKeyErrorChanged);

        const std::optional<ShortcutRejection> result = model.applyShortcut(combination);

        QCOMPARE(result.has_value(), rejection.has_value());
        if (result) {
            QCOMPARE(result->kind(), *rejection);
            QCOMPARE(result->name(), rejectionName);
        }
        // Only "more than before" is checked, not a number of calls, because going back to the old
        // shortcut after a refusal may need calls of its own.
        QCOMPARE(f.fakes.hotKeyCenter->registerCalls() > callsBefore, registers);
        QCOMPARE(model.settings().translateShortcut(), stored);
        // A write needs both acceptance and a registration. The first row is accepted but
        // registers nothing, so it expects no write; a refused registration has a result, so it
        // expects none either.
        QCOMPARE(f.shortcutWrites() > writesBefore, !result && registers);
        QCOMPARE(f.registered(), boundAfter);
        QCOMPARE(model.hasHotKeyError(), errorAfter);
        // One signal for a change of the error state and none otherwise: a failed start followed
        // by success gives 1, while failed and still failed gives 0. A brief error during a
        // rollback must not show up here.
        QCOMPARE(errorChanges.count(), startFails != errorAfter ? 1 : 0);
    }

    // A reserved list read anew at each call: a system shortcut turned off no longer blocks.
    void applyShortcut_readsTheSystemShortcutsEachTime() {
        Fixture f;
        AppModel& model = f.start();
        // A reserved shortcut without a name must block just as one with a name does.
        f.fakes.systemShortcuts->shortcuts = {{ctrlAltK, std::nullopt}};
        QVERIFY(model.applyShortcut(ctrlAltK).has_value());
        f.fakes.systemShortcuts->shortcuts.clear();
        QVERIFY(!model.applyShortcut(ctrlAltK).has_value());
        QCOMPARE(f.registered(), QList{ctrlAltK});
    }

    void lostBinding_isRecordedAndRetried_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("resuming after a recording") << QStringLiteral("recording");
        QTest::newRow("rolling back a refused shortcut") << QStringLiteral("rollback");
        QTest::newRow("taken away by the system") << QStringLiteral("takenAway");
    }

    // Each road ends in the same state: altT still stored, nothing bound, and the loss recorded as
    // an error. In the first two the center refuses altT when the model tries to bind it again; in
    // the third the fake takes the live binding away.
    void lostBinding_isRecordedAndRetried() {
        QFETCH(QString, road);
        Fixture f;
        AppModel& model = f.start();
        QVERIFY(!model.hasHotKeyError());

        f.fakes.hotKeyCenter->refuse(altT, taken);
        if (road == QLatin1String("recording")) {
            model.beginShortcutRecording();
            model.endShortcutRecording();
        } else if (road == QLatin1String("rollback")) {
            // The new shortcut is refused with a different error from altT's. This lets the check
            // of hotKeyError() below tell the two apart: the refusal of ctrlAltL is returned to
            // the caller, whereas the recorded error must be the one that kept altT from coming
            // back.
            f.fakes.hotKeyCenter->refuse(ctrlAltL, HotKeyError::registrationFailed(-9878));
            const auto rejection = model.applyShortcut(ctrlAltL);
            QVERIFY(rejection);
            QCOMPARE(rejection->kind(), RejectionKind::registrationFailed);
        } else {
            f.fakes.hotKeyCenter->takeAway(taken);
        }
        QCOMPARE(f.registered(), QList<KeyCombination>{});
        QCOMPARE(model.hotKeyError(), std::optional(taken));
        // Losing the binding must not touch the setting, as the retry below relies on the shortcut
        // still being stored.
        QCOMPARE(model.settings().translateShortcut(), altT);

        // Recording the same shortcut again is no longer "nothing to do": it binds it again.
        f.fakes.hotKeyCenter->accept(altT);
        QCOMPARE(model.applyShortcut(altT).has_value(), false);
        QCOMPARE(f.registered(), QList{altT});
        QVERIFY(!model.hasHotKeyError());
        QVERIFY(f.fakes.hotKeyCenter->press(altT));
    }

    void recording_suspendsOnceAndRestores() {
        Fixture f;
        AppModel& model = f.start();
        const int calls = f.fakes.hotKeyCenter->registerCalls();

        // An end without a begin must do nothing; registering altT here would add a call although
        // it is already bound.
        model.endShortcutRecording();
        QCOMPARE(f.fakes.hotKeyCenter->registerCalls(), calls);
        QCOMPARE(f.registered(), QList{altT});

        model.beginShortcutRecording();
        model.beginShortcutRecording();
        QCOMPARE(f.registered(), QList<KeyCombination>{});
        QVERIFY(!f.fakes.hotKeyCenter->press(altT));
        // One end undoes both begins: the suspension is not counted.
        model.endShortcutRecording();
        QCOMPARE(f.registered(), QList{altT});
        // One more call than at the start: the two begins and the end led to a single
        // registration, and the extra end that follows must not add another.
        QCOMPARE(f.fakes.hotKeyCenter->registerCalls(), calls + 1);
        model.endShortcutRecording();
        QCOMPARE(f.fakes.hotKeyCenter->registerCalls(), calls + 1);
        QVERIFY(!model.hasHotKeyError());
        QVERIFY(f.fakes.hotKeyCenter->press(altT));
        // Of the two presses only the last one translated; the one made during the suspension
        // never reached the translator.
        QCOMPARE(f.fakes.translator->calls.size(), 1);
    }

    // Reopening leads to settings only if a key could be read and the permission is there; failing
    // either, it leads to onboarding. An empty stored key still counts as a key. The openSettings
    // action skips this choice, which is why its first row has neither key nor permission and
    // still expects settings.
    void reopenAndNotificationActions_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<int>("settingsRequests");
        QTest::addColumn<int>("onboardingRequests");
        QTest::addColumn<bool>("opensAccount");

        const QString reopen = QStringLiteral("reopen");
        const std::optional<QString> key(QStringLiteral("key"));
        const std::optional<QString> noKey;
        QTest::newRow("reopen, key and permission")
            << reopen << key << false << true << 1 << 0 << false;
        QTest::newRow("reopen, empty key and permission")
            << reopen << std::optional(QString()) << false << true << 1 << 0 << false;
        QTest::newRow("reopen, key without permission")
            << reopen << key << false << false << 0 << 1 << false;
        QTest::newRow("reopen, no key") << reopen << noKey << false << true << 0 << 1 << false;
        QTest::newRow("reopen, key read failure")
            << reopen << key << true << true << 0 << 1 << false;
        QTest::newRow("openSettings")
            << QStringLiteral("openSettings") << noKey << false << false << 1 << 0 << false;
        // The text before the colon is the action and the text after it the notification's
        // identifier. For the default action the identifier decides what happens, here the same as
        // the openSettings button.
        QTest::newRow("openSettings, as the notification's default action")
            << QStringLiteral("default:failure.openSettings") << key << false << true << 1 << 0
            << false;
        QTest::newRow("openDeepLAccount")
            << QStringLiteral("openDeepLAccount") << key << false << true << 0 << 0 << true;
    }

    void reopenAndNotificationActions() {
        QFETCH(QString, event);
        QFETCH(std::optional<QString>, key);
        QFETCH(bool, readFails);
        QFETCH(bool, trusted);
        QFETCH(int, settingsRequests);
        QFETCH(int, onboardingRequests);
        QFETCH(bool, opensAccount);

        Fixture f;
        f.fakes.keyStore->key = key;
        if (readFails)
            f.fakes.keyStore->readError = KeychainError::unexpectedStatus(-25300);
        f.fakes.accessibilityTrust->trusted = trusted;
        AppModel& model = f.start();
        // The spies are made after start(), so they count only what the event causes. The request
        // counters are compared with the same numbers, which also requires that start() itself
        // asked for neither window.
        QSignalSpy settingsSpy(&model, &AppModel::settingsRequestChanged);
        QSignalSpy onboardingSpy(&model, &AppModel::onboardingRequestChanged);

        if (event == QLatin1String("reopen")) {
            model.handleReopen();
        } else {
            // Through the responder the model installed, as the notification server calls it.
            QVERIFY(f.fakes.desktop.installedResponder);
            // An event without a colon gives a single part; value(1) then yields an empty string,
            // where indexing would be out of range.
            const QStringList parts = event.split(QLatin1Char(':'));
            f.fakes.desktop.installedResponder->didReceive(parts.first(), parts.value(1));
        }

        QCOMPARE(model.settingsRequest(), settingsRequests);
        QCOMPARE(model.onboardingRequest(), onboardingRequests);
        // A request is a counter that goes up by one and signals once, so the counter and the
        // number of signals must agree.
        QCOMPARE(settingsSpy.count(), settingsRequests);
        QCOMPARE(onboardingSpy.count(), onboardingRequests);
        const QList<QUrl> expectedURLs =
            opensAccount ? QList{DeepLWebPages::accountSummary()} : QList<QUrl>{};
        QCOMPARE(f.fakes.desktop.openedURLs, expectedURLs);
        // The expected URL above comes from the same function as the opened one and would follow a
        // wrong edit there, so the path is also compared with a literal.
        if (opensAccount)
            QCOMPARE(f.fakes.desktop.openedURLs.first().path(),
                     QStringLiteral("/your-account/summary"));
    }

    void responder_isWithdrawnWithTheModel() {
        Fixture f;
        f.start();
        QVERIFY(f.fakes.desktop.installedResponder);
        // Destroys the model alone. The fakes stay alive in the fixture, so the test can see that
        // the desktop no longer refers to a responder whose model is gone.
        f.model.reset();
        QCOMPARE(f.fakes.desktop.installedResponder, nullptr);
    }

    void needsOnboardingAtLaunch_data() {
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("needsOnboarding");

        const std::optional<QString> key(QStringLiteral("key"));
        QTest::newRow("key and permission") << key << false << true << false;
        // This optional holds a string that happens to be empty, unlike the optional without a
        // value in the "no key" row, and the model must keep the two apart.
        QTest::newRow("an empty stored key counts")
            << std::optional(QString()) << false << true << false;
        QTest::newRow("no key") << std::optional<QString>() << false << true << true;
        QTest::newRow("key read failure") << key << true << true << true;
        QTest::newRow("permission missing") << key << false << false << true;
    }

    void needsOnboardingAtLaunch() {
        QFETCH(std::optional<QString>, key);
        QFETCH(bool, readFails);
        QFETCH(bool, trusted);
        QFETCH(bool, needsOnboarding);

        Fixture f;
        f.fakes.keyStore->key = key;
        if (readFails)
            f.fakes.keyStore->readError = KeychainError::unexpectedStatus(-25300);
        f.fakes.accessibilityTrust->trusted = trusted;
        // Built but not started: the answer has to be available before start() runs.
        AppModel& model = f.build();
        QCOMPARE(model.needsOnboardingAtLaunch(), needsOnboarding);
        // Decided once: a key stored later does not change it.
        f.fakes.keyStore->key = QStringLiteral("later");
        // With the key stored and the read error gone, the "no key" and "key read failure" rows
        // would now come out as false if the model asked again. Still getting true shows that it
        // remembers its first answer.
        f.fakes.keyStore->readError.reset();
        model.start();
        QCOMPARE(model.needsOnboardingAtLaunch(), needsOnboarding);
    }

    // Each value the coordinator goes through reaches the notifier in turn, even those that come
    // while it is still posting an earlier failure: none is merged into a later one.
    void activityForwarding_keepsEveryValueInOrder_data() {
        QTest::addColumn<bool>("secondSucceeds");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QList<QStringList>>("withdrawn");

        const QString timedOut = QStringLiteral("failure.timedOut");
        const QString quota = QStringLiteral("failure.quotaExceeded");
        // A failure, then while it is being posted: a success, then another failure. The success
        // must withdraw the first notification before the second is posted.
        QTest::newRow("success then failure")
            << true << QStringList{timedOut, quota} << QList<QStringList>{{timedOut}};
        // A failure, then while it is being posted: another failure, then a success. The second
        // failure must be posted, then both withdrawn.
        QTest::newRow("failure then success")
            << false << QStringList{timedOut, quota} << QList<QStringList>{{quota, timedOut}};
    }

    void activityForwarding_keepsEveryValueInOrder() {
        QFETCH(bool, secondSucceeds);
        QFETCH(QStringList, posted);
        QFETCH(QList<QStringList>, withdrawn);

        Fixture f;
        FakeGate postGate;
        f.fakes.notificationCenter->postGate = &postGate;
        AppModel& model = f.start();
        std::vector<QCoro::Task<>> presses;
        // Sets the translator's next result and then runs the coordinator. A QCoro task starts
        // running when it is called, so press() returns once the translation has ended or is
        // waiting for something, and the fake result can be replaced for the next press.
        const auto press = [&](std::optional<TranslationError::Kind> failure) {
            if (failure)
                f.fakes.translator->result = fail(TranslationError(*failure));
            else
                f.fakes.translator->result = Translation{QStringLiteral("t"), QStringLiteral("EN")};
            presses.push_back(model.coordinator().translateSelection());
        };

        // Closed before the first press, so that the notification for the time-out is held at the
        // gate while the two further results arrive.
        postGate.close();
        press(TranslationError::Kind::timedOut);
        QCOMPARE(postGate.waiting(), 1);
        if (secondSucceeds) {
            press(std::nullopt);
            press(TranslationError::Kind::quotaExceeded);
        } else {
            press(TranslationError::Kind::quotaExceeded);
            press(std::nullopt);
        }
        // The fake has recorded the first notification although its post is still waiting. The
        // second failure must not be among the posted ones yet, or it would have overtaken the
        // values before it.
        QCOMPARE(f.fakes.notificationCenter->posted.size(), 1);
        // Opening the gate must let all the queued values through before it returns, because the
        // results are read straight afterwards with no pass through the event loop.
        postGate.open();

        QStringList postedIDs;
        for (const FailureNotification& notification : f.fakes.notificationCenter->posted)
            postedIDs << notification.identifier;
        QCOMPARE(postedIDs, posted);
        // The identifiers within one removal may come in any order, so both sides are sorted
        // inside each list. The lists themselves are not reordered: which removal came first is
        // part of what is tested.
        QList<QStringList> removals = f.fakes.notificationCenter->removals;
        for (QStringList& ids : removals)
            ids.sort();
        for (QStringList& ids : withdrawn)
            ids.sort();
        QCOMPARE(removals, withdrawn);
    }

    void updaterGuard_data() {
        QTest::addColumn<bool>("underTest");
        QTest::newRow("test configuration set") << true;
        QTest::newRow("normal run") << false;
    }

    // The model must leave the updater unstarted when this environment variable exists, whatever
    // its value, and start it once when it does not.
    void updaterGuard() {
        QFETCH(bool, underTest);
        const QByteArray name("XCTestConfigurationFilePath");
        const QByteArray saved = qgetenv(name);
        // qgetenv() gives an empty array both for an unset variable and for an empty one, so this
        // flag is needed to put the environment back exactly.
        const bool wasSet = qEnvironmentVariableIsSet(name);
        if (underTest)
            qputenv(name, QByteArray()); // any value, an empty one too
        else
            qunsetenv(name);

        Fixture f;
        AppModel& model = f.build();
        QVERIFY(f.fakes.updaterController);
        int handlerCalls = 0;
        // The handler that the model installed while being built is wrapped rather than replaced:
        // calls are counted and still reach the model.
        const SoftwareUpdating::CanCheckHandler handler =
            model.updateBridge().onCanCheckForUpdatesChange();
        QVERIFY(handler);
        model.updateBridge().setOnCanCheckForUpdatesChange([&](bool canCheck) {
            ++handlerCalls;
            handler(canCheck);
        });
        model.start();

        // Restored before the comparisons below, since a failing QCOMPARE leaves the function at
        // once and would pass the changed environment on to later tests.
        if (wasSet)
            qputenv(name, saved);
        else
            qunsetenv(name);
        QCOMPARE(f.fakes.updaterController->startCount, underTest ? 0 : 1);
        QCOMPARE(handlerCalls, underTest ? 0 : 1);
    }

    void setShowsDockIcon_persistsAppliesAndBringsSettingsBack() {
        Fixture f;
        AppModel& model = f.start();
        QCOMPARE(f.fakes.desktop.taskbarPresence, QList{true});
        QCoreApplication::processEvents(); // the end of launching applies it once more
        // Drops the entries made by the start, so that the list then holds only what the setter
        // applies.
        f.fakes.desktop.taskbarPresence.clear();

        model.setShowsDockIcon(false);
        QCOMPARE(f.fakes.defaults->value(SettingsStore::showsDockIconKey), QVariant(false));
        QCOMPARE(f.fakes.desktop.taskbarPresence, QList{false});
        // A change of the icon must also ask for the settings window to be presented, once for
        // each change, with this identifier and this time.
        const QList<std::pair<QString, std::chrono::milliseconds>> presented{
            {QStringLiteral("com_apple_SwiftUI_Settings_window"), 250ms}};
        QCOMPARE(f.fakes.desktop.presentedWindows, presented);

        // Going back to the default removes the key instead of storing true; a missing key is read
        // as true.
        model.setShowsDockIcon(true);
        QVERIFY(!f.fakes.defaults->contains(SettingsStore::showsDockIconKey)); // the default
        QVERIFY(model.settings().showsDockIcon());
        // The outer parentheses are needed: braces do not protect a comma in a macro argument, so
        // QCOMPARE would see three arguments.
        QCOMPARE(f.fakes.desktop.taskbarPresence, (QList{false, true}));
        QCOMPARE(f.fakes.desktop.presentedWindows.size(), 2);
    }

    void startAppliesTheStoredTaskbarPresence() {
        Fixture f;
        f.fakes.defaults->setValue(SettingsStore::showsDockIconKey, false);
        f.start();
        QCoreApplication::processEvents();
        // False twice: once from start() itself and once more from the event loop pass after it. A
        // single true would mean the icon appears briefly at launch despite the setting.
        QCOMPARE(f.fakes.desktop.taskbarPresence, (QList{false, false}));
    }

    void keyboardLayoutChange_bumpsTheRevisionAndTheCaption() {
        Fixture f;
        AppModel& model = f.start();
        QCOMPARE(model.shortcutDisplay(), QStringLiteral("Alt+T"));
        QCOMPARE(model.keyboardLayoutRevision(), 0);
        QSignalSpy revisions(&model, &AppModel::keyboardLayoutRevisionChanged);
        QSignalSpy captions(&model, &AppModel::shortcutDisplayChanged);

        // 17 is the key code in altT, so only the caption's letter changes. The new character is
        // lower case and the caption shows it in upper case.
        f.fakes.keyboardLayout->setCharacter(17, QStringLiteral("ж"));
        f.fakes.changeKeyboardLayout();
        QCOMPARE(model.keyboardLayoutRevision(), 1);
        QCOMPARE(revisions.count(), 1);
        QCOMPARE(captions.count(), 1);
        QCOMPARE(model.shortcutDisplay(), QStringLiteral("Alt+Ж"));

        // With no character known for the key, the caption falls back to a question mark and keeps
        // its modifier.
        f.fakes.keyboardLayout->clear();
        f.fakes.changeKeyboardLayout();
        QCOMPARE(model.keyboardLayoutRevision(), 2);
        QCOMPARE(model.shortcutDisplay(), QStringLiteral("Alt+?"));

        QVERIFY(!model.applyShortcut(ctrlAltK));
        // Two signals came from the layout changes and the third from the new shortcut, which
        // changes the caption without touching the layout revision.
        QCOMPARE(captions.count(), 3);
    }

    // The hot key runs the coordinator; the start registers the stored shortcut.
    void hotKeyPress_translatesTheSelection() {
        Fixture f;
        // Stored before start() in the form the settings use, and different from the default, so a
        // model that ignored the store would register altT and fail the next check.
        f.fakes.defaults->setValue(SettingsStore::translateShortcutKey, ctrlAltL.toJson());
        AppModel& model = f.start();
        QCOMPARE(f.registered(), QList{ctrlAltL});
        QVERIFY(f.fakes.hotKeyCenter->press(ctrlAltL));
        // No event loop runs after the press, so with these fakes the whole translation has to
        // finish inside press(), down to the replaced text and the return to idle.
        QCOMPARE(f.fakes.translator->calls.size(), 1);
        QCOMPARE(f.fakes.textReplacer->calls.size(), 1);
        QCOMPARE(f.fakes.textReplacer->calls.first().text, QStringLiteral("translated"));
        QVERIFY(model.coordinator().activity().isIdle());
    }
};

// Runs on a QCoreApplication, so no test here may need a window. The .moc include below is
// required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_AppModel)
#include "tst_AppModel.moc"
