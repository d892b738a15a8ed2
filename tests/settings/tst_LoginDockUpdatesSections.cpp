/*
 * Drives the settings' login, Dock icon and updates sections against a model built on fakes,
 * checking both what the widgets show and what the fakes recorded. A test first gives the fakes
 * their starting state, then builds the model, creates a section over it and clicks, or changes
 * the state behind the section's back. The fakes stay reachable after the model is built, so a
 * test can go on changing them and reading their counters. Application state events are delivered
 * synchronously, which lets checks follow an action directly, without waiting.
 */
#include "AppModel.h"
#include "AppUpdater.h"
#include "DockIconSection.h"
#include "FakeAppServices.h"
#include "FormSwitch.h"
#include "LaunchAtLogin.h"
#include "LaunchAtLoginSection.h"
#include "LaunchAtLoginSectionModel.h"
#include "SettingsGroup.h"
#include "SettingsStore.h"
#include "UpdatesSection.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using Status = LoginItemService::Status;

// QTest::addColumn and QFETCH carry values by meta-type, so the types used as columns below are
// declared here.
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

const QString approvalHint =
    QStringLiteral("Vernel doit être autorisé dans les paramètres du système.");

// Members are destroyed in reverse order, so the model goes before the fakes it was built on.
struct Fixture {
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;

    // Kept apart from construction so that a test can set the fakes before the model starts and
    // reads them.
    void build() {
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
    }
};

// Goes through inactive first because Qt ignores a report of the state it already has: reporting
// active alone to an active application would change nothing.
void becomeActiveAgain() {
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive);
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationActive);
}

} // namespace

class tst_LoginDockUpdatesSections : public QObject {
    Q_OBJECT

private slots:
    // Without this the state events would be queued, and becomeActiveAgain() would return before a
    // section had reacted to them.
    void initTestCase() { QWindowSystemInterface::setSynchronousWindowSystemEvents(true); }

    void login_data() {
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("click");
        QTest::addColumn<Status>("statusAfterRegister");
        QTest::addColumn<std::optional<qint64>>("failureCode");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("approvalButton");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("message");

        // An empty optional stands for a registration that succeeds; the failing rows give an
        // error code instead.
        const std::optional<qint64> works;
        QTest::newRow("off") << Status::notRegistered << false << Status::enabled << works << false
                             << false << QString() << QString();
        QTest::newRow("switched on") << Status::notRegistered << true << Status::enabled << works
                                     << true << false << QString() << QString();
        // The click registers, but the service answers that approval is needed, so the switch is
        // expected back off, with the button and the hint showing.
        QTest::newRow("switched on, waits for approval")
            << Status::notRegistered << true << Status::requiresApproval << works << false << true
            << approvalHint << QString();
        QTest::newRow("waiting for approval at start")
            << Status::requiresApproval << false << Status::enabled << works << false << true
            << approvalHint << QString();
        // The status still requires approval, so the button stays, but the error's message takes
        // the place of the hint: footer empty, message filled.
        QTest::newRow("an error while approval waits: the error alone in the footer")
            << Status::requiresApproval << true << Status::enabled << std::optional<qint64>(7)
            << false << true << QString()
            << LaunchAtLogin::message({QStringLiteral("fake"), 7, QString()});
        QTest::newRow("switching on fails")
            << Status::notRegistered << true << Status::enabled << std::optional<qint64>(11)
            << false << false << QString()
            << LaunchAtLogin::message({QStringLiteral("fake"), 11, QString()});
    }

    void login() {
        QFETCH(Status, status);
        QFETCH(bool, click);
        QFETCH(Status, statusAfterRegister);
        QFETCH(std::optional<qint64>, failureCode);
        QFETCH(bool, on);
        QFETCH(bool, approvalButton);
        QFETCH(QString, footer);
        QFETCH(QString, message);

        // The status is set before build(), so the model meets it at start; statusAfterRegister
        // and failureCode matter once the click registers.
        Fixture f;
        f.fakes.loginItem->currentStatus = status;
        f.fakes.loginItem->statusAfterRegister = statusAfterRegister;
        f.fakes.loginItem->failureCode = failureCode;
        f.build();
        LaunchAtLoginSection section(f.model->launchAtLogin());
        // isVisible() is false for the children of a hidden widget, so the visibility checks below
        // need the section on screen.
        section.show();
        if (click)
            section.toggle()->click();

        // A click flips a checkable button by itself, so the rows expecting false after a click
        // show that the section puts the mark back.
        QCOMPARE(section.toggle()->isChecked(), on);
        QCOMPARE(section.approvalButton()->isVisible(), approvalButton);
        QCOMPARE(section.group()->footerLabel()->text(), footer);
        QCOMPARE(section.group()->messageLabel()->text(), message);
        // A label without text must be hidden too, not merely blank.
        QCOMPARE(section.group()->footerLabel()->isVisible(), !footer.isEmpty());
        QCOMPARE(section.group()->messageLabel()->isVisible(), !message.isEmpty());
        if (approvalButton) {
            section.approvalButton()->click();
            QCOMPARE(f.fakes.loginItem->settingsOpened, 1);
        }
    }

    void login_approvalGivenElsewhere_showsOnReturn() {
        Fixture f;
        f.fakes.loginItem->currentStatus = Status::requiresApproval;
        f.build();
        LaunchAtLoginSection section(f.model->launchAtLogin());
        // Changed after the section was built, so the switch can be on below only if showing the
        // section reads the status anew.
        f.fakes.loginItem->currentStatus = Status::enabled;
        // Read again when the section comes on screen.
        section.show();
        QVERIFY(section.toggle()->isChecked());
        QVERIFY(!section.approvalButton()->isVisible());

        // The spy starts after show(), so the change that came with showing is not counted.
        // Returning with the same status then gives 0 signals, and returning with a new one gives
        // 1.
        QSignalSpy changes(&section.model(), &LaunchAtLoginSectionModel::changed);
        becomeActiveAgain();
        QCOMPARE(changes.count(), 0);
        f.fakes.loginItem->currentStatus = Status::notRegistered;
        becomeActiveAgain();
        QVERIFY(!section.toggle()->isChecked());
        QCOMPARE(changes.count(), 1);

        // While hidden, the section lets a return to the application pass: the status differs, yet
        // the count stays at 1.
        section.hide();
        f.fakes.loginItem->currentStatus = Status::enabled;
        becomeActiveAgain();
        QCOMPARE(changes.count(), 1);
    }

    // What the program shows is no flip: a refresh acts on nothing. A flip whose change fails
    // shows the state the service keeps.
    void switches_showTheProgramsStateWithoutActing() {
        Fixture f;
        f.fakes.loginItem->currentStatus = Status::notRegistered;
        f.build();
        DockIconSection dock(*f.model);
        LaunchAtLoginSection login(f.model->launchAtLogin());
        login.show();
        // Drops what was recorded so far, so that the isEmpty() checks below concern the refreshes
        // alone.
        f.fakes.desktop.taskbarPresence.clear();
        f.fakes.desktop.presentedWindows.clear();

        // Written straight to the settings, not through the model's setShowsDockIcon(): the mark
        // follows, while the taskbar is left alone.
        f.model->settings().setShowsDockIcon(false);
        QVERIFY(!dock.toggle()->isChecked());
        f.fakes.loginItem->currentStatus = Status::enabled;
        becomeActiveAgain();
        QVERIFY(login.toggle()->isChecked());
        QVERIFY(f.fakes.desktop.taskbarPresence.isEmpty());
        QVERIFY(f.fakes.desktop.presentedWindows.isEmpty());
        QCOMPARE(f.fakes.loginItem->registerCalls + f.fakes.loginItem->unregisterCalls, 0);

        // Turning it off fails, twice the same way: it stays on.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // The second round proves the mark was truly restored. Had the switch stayed off
            // inside, the next press would register instead, and unregisterCalls would stay at 1
            // when 2 is expected.
            f.fakes.loginItem->failureCode = 11;
            QTest::keyClick(login.toggle(), Qt::Key_Space);
            QCOMPARE(f.fakes.loginItem->unregisterCalls, attempt);
            QVERIFY(login.toggle()->isChecked());
        }
    }

    void dock_goesThroughTheModel_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("shown by default") << true;
        QTest::newRow("hidden") << false;
    }

    void dock_goesThroughTheModel() {
        QFETCH(bool, stored);
        Fixture f;
        // Stored before build(), so the section's first mark comes from the defaults.
        f.fakes.defaults->setValue(SettingsStore::showsDockIconKey, stored);
        f.build();
        DockIconSection section(*f.model);
        QCOMPARE(section.toggle()->text(),
                 QStringLiteral("Afficher Vernel dans la barre des tâches"));
        QCOMPARE(section.group()->footerLabel()->text(),
                 QStringLiteral("Masquée, Vernel reste accessible depuis son menu dans la zone de "
                                "notification."));
        QCOMPARE(section.toggle()->isChecked(), stored);
        f.fakes.desktop.taskbarPresence.clear();
        f.fakes.desktop.presentedWindows.clear();

        section.toggle()->click();

        QCOMPARE(f.model->settings().showsDockIcon(), !stored);
        // Comparing the whole list also proves a single call: starting from true, one click must
        // leave exactly {false}.
        QCOMPARE(f.fakes.desktop.taskbarPresence, QList<bool>{!stored});
        // One window is presented again whether the icon was just hidden or shown.
        QCOMPARE(f.fakes.desktop.presentedWindows.size(), 1);
        QCOMPARE(f.fakes.desktop.presentedWindows.first().first,
                 QStringLiteral("com_apple_SwiftUI_Settings_window"));
        QCOMPARE(section.toggle()->isChecked(), !stored);

        // A change made elsewhere shows too.
        f.model->setShowsDockIcon(stored);
        QCOMPARE(section.toggle()->isChecked(), stored);
    }

    void updates_switchGoesToTheEngine() {
        Fixture f;
        f.build();
        // Set after build() but before the section exists, since the section takes its first mark
        // from the updater when it is constructed.
        f.fakes.updaterController->automaticChecks = true;
        UpdatesSection section(f.model->updater());
        QVERIFY(section.toggle()->isChecked());
        section.toggle()->click();
        QVERIFY(!f.model->updater().automaticallyChecksForUpdates());
        QCOMPARE(f.fakes.updaterController->automaticWrites, std::vector<bool>{false});
        QCOMPARE(section.group()->footerLabel()->text(),
                 QStringLiteral("Vernel vérifie une fois par jour si une nouvelle version existe "
                                "et propose de l'installer."));
        // Reopened: the stored choice.
        UpdatesSection again(f.model->updater());
        QVERIFY(!again.toggle()->isChecked());
    }

    void versionText_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << QStringLiteral("1.2") << QStringLiteral("45")
                              << QStringLiteral("1.2 (45)");
        // Each missing part becomes its own question mark and the parentheses stay, so an empty
        // build gives "1.2 (?)".
        QTest::newRow("no build") << QStringLiteral("1.2") << QString()
                                  << QStringLiteral("1.2 (?)");
        QTest::newRow("nothing") << QString() << QString() << QStringLiteral("? (?)");
    }

    void versionText() {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, text);
        QCOMPARE(UpdatesSection::versionText(version, build), text);
    }

    void installedVersion_isTheProjectVersionAndBuild() {
        Fixture f;
        f.build();
        UpdatesSection section(f.model->updater());
        // Both macros must be string literals, because the compiler joins them with the pieces
        // around them: "1.2" and "45" would give "1.2 (45)".
        QCOMPARE(section.versionLabel()->text(),
                 QStringLiteral(VERNEL_VERSION " (" VERNEL_BUILD_NUMBER ")"));
    }
};

QTEST_MAIN(tst_LoginDockUpdatesSections)
#include "tst_LoginDockUpdatesSections.moc"
