/*
 * Checks how the application's update state stays in step with an update engine, using fakes in
 * place of a real one. UpdateEngineBridge wraps a controller and its presentation delegate,
 * AppUpdater mirrors an engine's state and signals changes, and CheckForUpdatesButton acts on the
 * mirror. A can-check change travels from the engine through one handler to the mirror, then to
 * the button. Settings and checks go the other way, and the fakes record them.
 */
#include "AppUpdater.h"
#include "CheckForUpdatesButton.h"
#include "FakeSoftwareUpdating.h"
#include "FakeUpdaterController.h"
#include "UpdateEngineBridge.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A bridge over a fake engine, with the application activations it asked for counted.
struct Bridge {
    // These three come before updater because its constructor already runs the factory below,
    // which fills controller and delegateGiven. Declared after it, their initializers would run
    // later and reset both pointers to null. The lambdas capture this, so a Bridge must stay at
    // the address where it was built.
    FakeUpdaterController* controller = nullptr;
    UpdatePresentationDelegate* delegateGiven = nullptr;
    int activations = 0;
    UpdateEngineBridge updater{[this](UpdatePresentationDelegate& delegate) {
                                   delegateGiven = &delegate;
                                   auto made = std::make_unique<FakeUpdaterController>(&delegate);
                                   controller = made.get();
                                   return made;
                               },
                               [this] { ++activations; }};
};

} // namespace

class tst_SoftwareUpdates : public QObject {
    Q_OBJECT

private slots:
    void bridge_buildsTheEngineUnstartedAroundItsDelegate() {
        Bridge bridge;
        QVERIFY(bridge.controller);
        QCOMPARE(bridge.delegateGiven, &bridge.updater.userDriverDelegate());
        QCOMPARE(&bridge.updater.controller(), bridge.controller);
        QCOMPARE(bridge.controller->startCount, 0);
        QVERIFY(!bridge.updater.onCanCheckForUpdatesChange());
    }

    void bridge_passesSettingAndCheckToTheEngine() {
        Bridge bridge;
        bridge.controller->automaticChecks = false;
        QVERIFY(!bridge.updater.automaticallyChecksForUpdates());
        bridge.updater.setAutomaticallyChecksForUpdates(true);
        QCOMPARE(bridge.controller->automaticWrites, std::vector<bool>{true});
        bridge.updater.checkForUpdates();
        QCOMPARE(bridge.controller->checkCount, 1);
    }

    void bridge_mirrorFollowsEveryCanCheckChange() {
        Bridge bridge;
        AppUpdater mirror(bridge.updater);
        QSignalSpy spy(&mirror, &AppUpdater::canCheckForUpdatesChanged);
        QVERIFY(!mirror.canCheckForUpdates());

        // The mirror starts at false, so true, false, true are three real changes and the spy
        // counts three signals.
        bridge.controller->setCanCheck(true);
        QVERIFY(mirror.canCheckForUpdates());
        bridge.controller->setCanCheck(false);
        QVERIFY(!mirror.canCheckForUpdates());
        bridge.controller->setCanCheck(true);
        QCOMPARE(spy.count(), 3);
    }

    void bridge_changeAfterTheMirrorIsGone_isIgnored() {
        Bridge bridge;
        { AppUpdater mirror(bridge.updater); }
        // The handler outlives the mirror that installed it, so it has to notice by itself that
        // its target is gone; the bridge still reports the new value.
        QVERIFY(bridge.updater.onCanCheckForUpdatesChange());
        bridge.controller->setCanCheck(true); // must not reach the destroyed mirror
        QVERIFY(bridge.updater.canCheckForUpdates());
    }

    void delegate_activatesOnlyForAnUpdateFromTheUsersCheck_data() {
        QTest::addColumn<bool>("handledByDriver");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<int>("activations");
        // Both flags are needed: true with true gives 1 activation, the other three combinations
        // give 0.
        QTest::newRow("user check, engine shows it") << true << true << 1;
        QTest::newRow("scheduled check") << true << false << 0;
        QTest::newRow("not shown by the engine") << false << true << 0;
        QTest::newRow("neither") << false << false << 0;
    }

    void delegate_activatesOnlyForAnUpdateFromTheUsersCheck() {
        QFETCH(bool, handledByDriver);
        QFETCH(bool, userInitiated);
        QFETCH(int, activations);
        Bridge bridge;
        UpdatePresentationDelegate* delegate = bridge.controller->delegate();
        QVERIFY(delegate->offersGentleReminders());
        delegate->willShowUpdate(handledByDriver, userInitiated);
        QCOMPARE(bridge.activations, activations);
    }

    void mirror_copiesTheEngineAndReplacesItsHandler() {
        FakeSoftwareUpdating engine;
        engine.setCanCheck(true);
        engine.automaticChecks = true;
        bool oldHandlerCalled = false;
        // Installed before the mirror exists, so the mirror's constructor has to displace it: the
        // engine holds one handler, and the change below must reach the mirror alone.
        engine.setOnCanCheckForUpdatesChange([&](bool) { oldHandlerCalled = true; });

        AppUpdater mirror(engine);
        QVERIFY(mirror.canCheckForUpdates());
        QVERIFY(mirror.automaticallyChecksForUpdates());
        QVERIFY(engine.automaticWrites.empty());

        engine.setCanCheck(false);
        QVERIFY(!oldHandlerCalled);
        QVERIFY(!mirror.canCheckForUpdates());
    }

    void mirror_everyAssignmentReachesTheEngine_observersOnlyOnChange() {
        FakeSoftwareUpdating engine;
        engine.automaticChecks = true;
        AppUpdater mirror(engine);
        QSignalSpy spy(&mirror, &AppUpdater::automaticallyChecksForUpdatesChanged);

        // Assigning the value already held emits no signal but is still written through, giving
        // {true}. The change to false then adds one signal and makes the writes {true, false}.
        mirror.setAutomaticallyChecksForUpdates(true);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(engine.automaticWrites, std::vector<bool>{true});

        mirror.setAutomaticallyChecksForUpdates(false);
        QCOMPARE(spy.count(), 1);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(engine.automaticWrites, (std::vector<bool>{true, false}));
        QVERIFY(!mirror.automaticallyChecksForUpdates());
    }

    void button_whileTheEngineCannotCheck_isDisabledAndDoesNothing() {
        FakeSoftwareUpdating engine;
        AppUpdater mirror(engine);
        int activations = 0;
        CheckForUpdatesButton button(mirror, [&] { ++activations; });
        QCOMPARE(button.text(), QStringLiteral("Rechercher les mises à jour…"));
        QVERIFY(!button.isEnabled());

        // Being disabled stops the user's clicks, not a direct call, so the method itself must
        // check the mirror, and must do so before activating the application.
        button.checkForUpdates();
        QCOMPARE(activations, 0);
        QCOMPARE(engine.checkCount, 0);
    }

    void button_activatesTheApplicationBeforeTheCheck() {
        FakeSoftwareUpdating engine;
        AppUpdater mirror(engine);
        // Both callbacks append to one list, so their order can be compared as well as their
        // number.
        QStringList steps;
        engine.onCheck = [&] { steps << QStringLiteral("check"); };
        CheckForUpdatesButton button(mirror, [&] { steps << QStringLiteral("activate"); });

        engine.setCanCheck(true);
        QVERIFY(button.isEnabled());
        button.trigger();
        QCOMPARE(steps, (QStringList{QStringLiteral("activate"), QStringLiteral("check")}));

        engine.setCanCheck(false); // a check is running
        QVERIFY(!button.isEnabled());
        engine.setCanCheck(true);
        QVERIFY(button.isEnabled());
    }
};

QTEST_MAIN(tst_SoftwareUpdates)
#include "tst_SoftwareUpdates.moc"
