/*
 * Checks the two permission rows of the settings window, accessibility and notifications, in each
 * state and after each button. A fixture gives the fakes a trust flag and a notification status,
 * starts the app model and builds the section over its two permission objects. Buttons send
 * requests to the fakes, and the row contents are then read back as short strings. While the
 * section is visible it reads both states again when the application becomes active; hidden, it
 * reads nothing until it is shown.
 */
#include "AccessibilityPermission.h"
#include "AppModel.h"
#include "FailureNotifier.h"
#include "FakeAppServices.h"
#include "GrantedLabel.h"
#include "PermissionsSection.h"
#include "PermissionsSectionModel.h"
#include "SettingsGroup.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using Status = NotificationCentering::AuthorizationStatus;

namespace {

// What a row shows, as the user reads it.
QString shown(QWidget* content) {
    // The row's content may be a granted label, a lone button or a container with several widgets.
    // The first two are tested first because their text belongs to the widget itself, not to its
    // children.
    if (auto* granted = qobject_cast<GrantedLabel*>(content))
        return QStringLiteral("✓ ") + granted->title();
    if (auto* button = qobject_cast<QPushButton*>(content))
        return QStringLiteral("[") + button->text() + QStringLiteral("]");
    // Joins the direct children in the order the parent holds them. A label followed by a button
    // gives the label text, a space and the button text in brackets, as in the denied string
    // below.
    QStringList parts;
    for (QObject* child : content->children()) {
        if (auto* label = qobject_cast<QLabel*>(child))
            parts << label->text();
        else if (auto* button = qobject_cast<QPushButton*>(child))
            parts << QStringLiteral("[") + button->text() + QStringLiteral("]");
    }
    return parts.join(QLatin1Char(' '));
}

// The three looks a row can have: a tick when granted, a lone button when it can be asked for, and
// a text with a button when it was refused.
const QString granted = QStringLiteral("✓ Autorisée");
const QString ask = QStringLiteral("[Autoriser…]");
const QString denied = QStringLiteral("Désactivées [Ouvrir les paramètres du système…]");

// The section over a model whose desktop says `trusted` and answers `status`.
struct Fixture {
    // Declared before the model and the section, so it is destroyed after them. Tests also go on
    // using it after the model has taken its services, to change answers and read counters.
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<PermissionsSection> section;
    // Addresses the section wanted to open. The callback collects them here, so no test starts a
    // browser or a settings window.
    QList<QUrl> opened;

    // Both answers are set before the model starts, so its first reads already see them. The
    // callback given to the section captures this, so the fixture must stay where it was built.
    Fixture(bool trusted, Status status) {
        fakes.accessibilityTrust->trusted = trusted;
        fakes.notificationCenter->status = status;
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
        section =
            std::make_unique<PermissionsSection>(model->permission(), model->failureNotifier(),
                                                 [this](const QUrl& url) { opened << url; });
    }
    // Asks the section for its content on each call and keeps no pointer, since a change of state
    // may put another widget in the row.
    QString accessibilityRow() const { return shown(section->accessibilityContent()); }
    QString notificationsRow() const { return shown(section->notificationsContent()); }
    // Finds a button by its object name. The result is null when the current state does not show
    // that button, so a test must first set the state that does.
    QPushButton* button(const QString& name) const {
        return section->findChild<QPushButton*>(name);
    }
};

// The step through inactive is needed because Qt ignores a change to the state the application
// already has.
void becomeActiveAgain() {
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive);
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationActive);
}

} // namespace

Q_DECLARE_METATYPE(Status)

class tst_PermissionsSection : public QObject {
    Q_OBJECT

private slots:
    // Lets the change of application state take effect before the sending call returns, which the
    // checks right after it rely on.
    void initTestCase() { QWindowSystemInterface::setSynchronousWindowSystemEvents(true); }

    void rows_byState_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("accessibility");
        QTest::addColumn<QString>("notifications");

        QTest::newRow("both granted") << true << Status::authorized << granted << granted;
        // Provisional permission shows the tick, just like full permission.
        QTest::newRow("provisional counts as granted")
            << true << Status::provisional << granted << granted;
        QTest::newRow("notifications denied") << true << Status::denied << granted << denied;
        QTest::newRow("notifications never asked")
            << true << Status::notDetermined << granted << ask;
        // Ephemeral permission is treated as not yet asked, so the row offers the request button
        // and not the tick.
        QTest::newRow("ephemeral: asked again") << true << Status::ephemeral << granted << ask;
        QTest::newRow("assistive technologies off")
            << false << Status::authorized << ask << granted;
    }

    void rows_byState() {
        QFETCH(bool, trusted);
        QFETCH(Status, status);
        QFETCH(QString, accessibility);
        QFETCH(QString, notifications);

        Fixture f(trusted, status);
        // Visibility of the contents can only be true once the section itself is on screen.
        f.section->show();

        QCOMPARE(f.accessibilityRow(), accessibility);
        QCOMPARE(f.notificationsRow(), notifications);
        QVERIFY(f.section->accessibilityContent()->isVisible());
        QVERIFY(f.section->notificationsContent()->isVisible());
        QCOMPARE(f.section->group()->footerLabel()->text(),
                 QStringLiteral("Les notifications signalent les traductions qui échouent."));
    }

    void changesMadeElsewhere_showOnReturn() {
        Fixture f(true, Status::denied);
        f.section->show();
        // The spies start after the section is shown, so the reads made on showing are not
        // counted.
        QSignalSpy grantChanges(&f.model->permission(), &AccessibilityPermission::isGrantedChanged);
        QSignalSpy statusChanges(&f.model->failureNotifier(),
                                 &FailureNotifier::authorizationStatusChanged);

        // Nothing changed: nothing is written.
        becomeActiveAgain();
        QCOMPARE(grantChanges.count(), 0);
        QCOMPARE(statusChanges.count(), 0);

        // Both states change while the section still shows the old ones; it learns of them only
        // through the return to the application.
        f.fakes.accessibilityTrust->trusted = false;
        f.fakes.notificationCenter->status = Status::authorized;
        becomeActiveAgain();
        QCOMPARE(f.accessibilityRow(), ask);
        QCOMPARE(f.notificationsRow(), granted);
        // One signal for each changed value, so a return does not report the same change twice.
        QCOMPARE(grantChanges.count(), 1);
        QCOMPARE(statusChanges.count(), 1);

        // A hidden section reads nothing.
        f.section->hide();
        // The counters are compared with their values at this point and not with fixed numbers,
        // since starting and showing have already read both states.
        const int reads = f.fakes.accessibilityTrust->reads;
        const int statusReads = f.fakes.notificationCenter->statusReads;
        becomeActiveAgain();
        QCOMPARE(f.fakes.accessibilityTrust->reads, reads);
        QCOMPARE(f.fakes.notificationCenter->statusReads, statusReads);
        // Shown again: read again.
        f.fakes.accessibilityTrust->trusted = true;
        f.section->show();
        QCOMPARE(f.accessibilityRow(), granted);
    }

    void allowAccessibility_turnsItOnAndOpensItsSettings_data() {
        QTest::addColumn<bool>("grantedAtOnce");
        QTest::newRow("the switch turns on") << true;
        QTest::newRow("the switch stays off: watched until it turns on") << false;
    }

    void allowAccessibility_turnsItOnAndOpensItsSettings() {
        QFETCH(bool, grantedAtOnce);
        Fixture f(false, Status::authorized);
        // Decides whether the fake grants the permission during the request itself or leaves it
        // off for the test to turn on later.
        f.fakes.accessibilityTrust->grantOnRequest = grantedAtOnce;
        f.section->show();

        f.button(QStringLiteral("allowAccessibility"))->click();

        QCOMPARE(f.fakes.accessibilityTrust->requests, 1);
        QCOMPARE(f.accessibilityRow(), grantedAtOnce ? granted : ask);
        // Watching starts only when the request did not grant the permission at once. An answer
        // that is already there needs no polling.
        QCOMPARE(f.model->permission().isMonitoring(), !grantedAtOnce);
        const QUrl& settings = AccessibilityPermission::settingsURL();
        // The settings address may be empty, and then nothing must be opened. With an address, it
        // is opened exactly once, whether or not the permission was granted at once.
        QCOMPARE(f.opened, settings.isEmpty() ? QList<QUrl>{} : QList<QUrl>{settings});
        if (!grantedAtOnce) {
            f.fakes.accessibilityTrust->trusted = true;
            // Moves the fake clock by one polling interval, so the next poll runs without real
            // waiting and finds the permission turned on.
            f.fakes.clock.advance(AccessibilityPermission::pollingInterval);
            QCOMPARE(f.accessibilityRow(), granted);
        }
    }

    void allowNotifications_showsTheAnswer_data() {
        QTest::addColumn<Status>("answer");
        QTest::addColumn<QString>("row");
        QTest::newRow("accepted") << Status::authorized << granted;
        QTest::newRow("refused") << Status::denied << denied;
    }

    void allowNotifications_showsTheAnswer() {
        QFETCH(Status, answer);
        QFETCH(QString, row);
        Fixture f(true, Status::notDetermined);
        // The status the fake takes on after the request, standing for the user's answer to the
        // system's question.
        f.fakes.notificationCenter->statusAfterRequest = answer;
        f.section->show();

        f.button(QStringLiteral("allowNotifications"))->click();

        QCOMPARE(f.fakes.notificationCenter->requests, 1);
        // The row already shows the answer right after the click, without a return to the
        // application.
        QCOMPARE(f.notificationsRow(), row);
    }

    void deniedNotifications_openTheDesktopSettings() {
        Fixture f(true, Status::denied);
        f.section->show();
        f.button(QStringLiteral("openNotificationSettings"))->click();
        QCOMPARE(f.fakes.notificationCenter->settingsOpened, 1);
        // After a refusal the button leads to the system settings and sends no new request.
        QCOMPARE(f.fakes.notificationCenter->requests, 0);
    }
};

QTEST_MAIN(tst_PermissionsSection)
#include "tst_PermissionsSection.moc"
