/*
 * Drives the permissions page of the first-run assistant over fake system services and checks both
 * what the user reads and what reaches those services. Each test builds a Fixture, which sets the
 * fakes, starts an AppModel on them and puts the page over that model. The test then changes a
 * fake or clicks a control, and compares the page's texts, its model's footer and the counters the
 * fakes keep. A value changed directly in a fake does not show by itself: the test must advance
 * the fake clock, bring the application back to the front or click something before the page
 * follows.
 */
#include "AccessibilityPermission.h"
#include "AppModel.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "GrantedLabel.h"
#include "OnboardingButton.h"
#include "OnboardingLinkButton.h"
#include "OnboardingPermissionsStep.h"
#include "OnboardingPermissionsStepModel.h"
#include "OnboardingStatusText.h"
#include "OnboardingSwitch.h"
#include "TranslateSelectionCoordinator.h"
#include "WindowPresenter.h"

#include <QLabel>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using Status = NotificationCentering::AuthorizationStatus;
using LoginStatus = LoginItemService::Status;
using Footer = OnboardingPermissionsStepModel::Footer;

// QTest stores the values of a row by their metatype, so the enums used as column types are
// declared here, ahead of the addColumn and QFETCH calls that name them.
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(LoginStatus)

namespace {

// Whether "Autoriser…" was pressed first, and whether the press turned the switch on at once.
enum class Asked { no, grantedAtOnce, notGrantedAtOnce };

} // namespace

// The macro specialises a template of Qt's global namespace, so it cannot stand inside the
// anonymous one. That is why the namespace closes after Asked and opens again below.
Q_DECLARE_METATYPE(Asked)

namespace {

// A card's control as the user reads it: "✓ Autorisée", "[Autoriser…]" or a link "<…>".
QString shown(QWidget* control) {
    // The casts go from the particular to the general. A granted card has a label in place of a
    // button, and its check mark is added here, since title() holds the word alone.
    if (auto* granted = qobject_cast<GrantedLabel*>(control))
        return QStringLiteral("✓ ") + granted->title();
    // Tried before QAbstractButton, so that a link which is also a button keeps its angle brackets
    // and cannot be mistaken for the "[…]" form.
    if (auto* link = qobject_cast<OnboardingLinkButton*>(control))
        return QStringLiteral("<") + link->text() + QStringLiteral(">");
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return QStringLiteral("[") + button->text() + QStringLiteral("]");
    // A null control ends here too, because qobject_cast gives null for null. The comparison then
    // fails against an empty string instead of crashing.
    return {};
}

// These three are in the notation of shown(), brackets and check mark included. The two hints
// after them are bare text, compared directly with the footer's label.
const QString granted = QStringLiteral("✓ Autorisée");
const QString ask = QStringLiteral("[Autoriser…]");
const QString openSettings = QStringLiteral("<Ouvrir les paramètres du système…>");
const QString accessibilityHint =
    QStringLiteral("Activez Vernel dans les paramètres d'accessibilité du système (technologies "
                   "d'assistance). Cette fenêtre se met à jour automatiquement.");
const QString approvalHint = QStringLiteral(
    "Autorisez Vernel dans les paramètres du système pour qu'il s'ouvre avec votre session.");

// The step over a started model whose desktop answers as the test sets it before showing it.
struct Fixture {
    // Members are destroyed in reverse order: the page first, then the model it refers to, then
    // the fakes. Keep this order when adding a member.
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<OnboardingPermissionsStep> page;

    Fixture(bool trusted, Status status, LoginStatus login = LoginStatus::notRegistered) {
        // The fakes are set before start(), so the first values the model and the page can read
        // are already those of the test. Set later, they would need a poll or a return to the
        // application to show.
        fakes.accessibilityTrust->trusted = trusted;
        fakes.notificationCenter->status = status;
        fakes.loginItem->currentStatus = login;
        // take() supplies the services of the model, yet the tests go on steering and counting
        // through the pointers in `fakes` afterwards.
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
        page = std::make_unique<OnboardingPermissionsStep>(*model, model->shortcutDisplay());
        // The page is shown here as a window of its own, without the assistant around it, so a
        // fixed size gives its layout the same room in every test.
        page->setFixedSize(600, 520);
    }
    OnboardingPermissionsStepModel& step() const { return page->model(); }
    QString accessibility() const { return shown(page->accessibilityControl()); }
    QString notifications() const { return shown(page->notificationControl()); }
    // Returns a copy of the record so far: the identifier of each window brought forward, in
    // order, with the delay that was asked for.
    QList<std::pair<QString, std::chrono::milliseconds>> presented() const {
        return fakes.desktop.presentedWindows;
    }
    // Looks up a control by object name, at any depth. It gives null when the page has no such
    // child of type T, so ask for a control only in a state where its card shows it.
    template<typename T> T* control(const QString& name) const { return page->findChild<T*>(name); }
};

// Qt reports a change of application state only when the state differs from the last one. Going
// through inactive first makes the second call a real change, even if the application was active
// already.
void becomeActiveAgain() {
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive);
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationActive);
}

} // namespace

// A slot ending in _data fills the rows for the slot of the same name, which then runs once per
// row. Each run has its own Fixture, so counters start afresh and no status leaks from one row to
// the next.
class tst_OnboardingPermissionsStep : public QObject {
    Q_OBJECT

private slots:
    // With synchronous events, becomeActiveAgain() has delivered both state changes by the time it
    // returns. The tests compare right after it without running the event loop.
    void initTestCase() { QWindowSystemInterface::setSynchronousWindowSystemEvents(true); }

    // The three cards and the one footer, the login item's failure first, then its approval,
    // then the assistive-technology hint.
    void cardsAndFooter_byState_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<Status>("status");
        QTest::addColumn<LoginStatus>("login");
        // The user turns opening at login on; it fails with `failure` unless that is 0, and
        // otherwise leaves the login item as it was.
        QTest::addColumn<bool>("switchedOn");
        // The code is also part of the expected text: the row with 7 ends in "(code 7)".
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("accessibility");
        QTest::addColumn<QString>("notifications");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<Footer>("footer");
        QTest::addColumn<QString>("footerText");

        QTest::newRow("first run: only the hint")
            << false << Status::notDetermined << LoginStatus::notRegistered << false << 0 << ask
            << ask << false << Footer::accessibilityHint << accessibilityHint;
        QTest::newRow("everything allowed: no footer")
            << true << Status::authorized << LoginStatus::enabled << false << 0 << granted
            << granted << true << Footer::none << QString();
        QTest::newRow("provisional notifications count as allowed")
            << true << Status::provisional << LoginStatus::notRegistered << false << 0 << granted
            << granted << false << Footer::none << QString();
        // Of the statuses that are neither refused nor undecided, this one alone still gets the
        // button, unlike authorized and provisional.
        QTest::newRow("ephemeral notifications are asked again")
            << true << Status::ephemeral << LoginStatus::notRegistered << false << 0 << granted
            << ask << false << Footer::none << QString();
        QTest::newRow("refused notifications: the way to the settings")
            << true << Status::denied << LoginStatus::notRegistered << false << 0 << granted
            << openSettings << false << Footer::none << QString();
        // Accessibility is not trusted here, so the hint would apply as well. The row shows that
        // the single footer gives way to the pending approval.
        QTest::newRow("approval before the hint")
            << false << Status::authorized << LoginStatus::requiresApproval << false << 0 << ask
            << granted << false << Footer::loginApproval << approvalHint;
        QTest::newRow("switched on, still waiting for approval")
            << false << Status::authorized << LoginStatus::requiresApproval << true << 0 << ask
            << granted << false << Footer::loginApproval << approvalHint;
        // All three footers compete in this row: access is missing, approval is pending and the
        // switch has just failed. The failure wins.
        QTest::newRow("a failed switch before the approval and the hint")
            << false << Status::authorized << LoginStatus::requiresApproval << true << 7 << ask
            << granted << false << Footer::loginError
            << QStringLiteral("L'ouverture automatique n'a pas pu être modifiée (code 7).");
    }

    void cardsAndFooter_byState() {
        QFETCH(bool, trusted);
        QFETCH(Status, status);
        QFETCH(LoginStatus, login);
        QFETCH(bool, switchedOn);
        QFETCH(int, failure);
        QFETCH(QString, accessibility);
        QFETCH(QString, notifications);
        QFETCH(bool, switchOn);
        QFETCH(Footer, footer);
        QFETCH(QString, footerText);
        Fixture f(trusted, status, login);
        f.page->show();
        if (switchedOn) {
            // The failure code is left alone when the row has 0, so that the registration
            // succeeds.
            if (failure)
                f.fakes.loginItem->failureCode = failure;
            // Registering normally may change the status, so the fake is told to end where it
            // began. With requiresApproval, the click registers, the status remains
            // requiresApproval and the switch must read as off.
            f.fakes.loginItem->statusAfterRegister = login;
            QTest::mouseClick(&f.page->loginSwitch(), Qt::LeftButton);
        }

        QCOMPARE(f.accessibility(), accessibility);
        QCOMPARE(f.notifications(), notifications);
        QVERIFY(f.page->accessibilityControl()->isVisible());
        QVERIFY(f.page->notificationControl()->isVisible());
        // The switch shows what the login item is, whatever was asked of it.
        QCOMPARE(f.page->loginSwitch().isChecked(), switchOn);
        QCOMPARE(f.step().footer(), footer);
        QCOMPARE(f.page->footer().text(), footerText);
        // The text and the visibility are checked separately: for Footer::none the text is empty
        // and the label must also be hidden.
        QCOMPARE(f.page->footer().isVisible(), footer != Footer::none);
        // Only the login failure takes the error tone. The approval, the hint and the empty footer
        // share the secondary one.
        QCOMPARE(f.page->footer().tone(), footer == Footer::loginError
                                              ? OnboardingStatusText::Tone::error
                                              : OnboardingStatusText::Tone::secondary);
        // The button beside the footer belongs to the approval alone, not to the hint, although
        // that text speaks of the system settings too.
        QCOMPARE(f.page->footerButton().isVisible(), footer == Footer::loginApproval);
    }

    void accessibilityCard_namesTheShortcut() {
        Fixture f(false, Status::authorized);
        QCOMPARE(f.page->accessibilityDescription().text(),
                 QStringLiteral("Obligatoire. Vernel ne lit la sélection qu'au moment où vous "
                                "appuyez sur Alt+T, et ne l'envoie qu'à DeepL."));
        // The page got its first shortcut text from the constructor and follows a later one
        // through setShortcut(). The check includes the words on both sides, so a shortened or
        // doubled name would fail.
        f.page->setShortcut(QStringLiteral("Ctrl+Alt+Maj+Super+Espace"));
        QVERIFY(f.page->accessibilityDescription().text().contains(
            QStringLiteral("appuyez sur Ctrl+Alt+Maj+Super+Espace, et")));
    }

    // The desktop's settings changed while the user was away: read again on coming back, and
    // only while the step is on screen.
    void changesMadeElsewhere_showOnReturn() {
        Fixture f(false, Status::denied);
        f.page->show();
        QCOMPARE(f.accessibility(), ask);

        // Three services change at once, and nothing is compared before the return: a single
        // activation must refresh both cards, the switch and the footer.
        f.fakes.accessibilityTrust->trusted = true;
        f.fakes.notificationCenter->status = Status::authorized;
        f.fakes.loginItem->currentStatus = LoginStatus::enabled;
        becomeActiveAgain();
        QCOMPARE(f.accessibility(), granted);
        QCOMPARE(f.notifications(), granted);
        QVERIFY(f.page->loginSwitch().isChecked());
        QCOMPARE(f.step().footer(), Footer::none);

        f.page->hide();
        // The counters are taken after hide(), so reads made while the page was visible do not
        // count. A return to the application must then leave both as they are.
        const int reads = f.fakes.accessibilityTrust->reads;
        const int statusReads = f.fakes.notificationCenter->statusReads;
        becomeActiveAgain();
        QCOMPARE(f.fakes.accessibilityTrust->reads, reads);
        QCOMPARE(f.fakes.notificationCenter->statusReads, statusReads);
    }

    // Access the step asked for, granted while it is shown, brings the assistant back to the
    // front, unless a translation runs. Any other grant is the user's doing elsewhere (a first
    // Alt+T turns the switch on): the step follows in place. The value the switch had when the
    // step came on screen, a revocation, or a grant once the step has gone bring nothing.
    void grant_bringsTheAssistantForwardOnlyWhenItAskedForIt_data() {
        QTest::addColumn<bool>("trustedAtShow");
        QTest::addColumn<Asked>("asked");
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("presentations");

        QTest::newRow("asked: granted at once") << false << Asked::grantedAtOnce << "" << 1;
        QTest::newRow("asked: granted elsewhere, seen by the polling")
            << false << Asked::notGrantedAtOnce << "poll" << 1;
        QTest::newRow("asked: granted elsewhere, seen on coming back")
            << false << Asked::notGrantedAtOnce << "return" << 1;
        QTest::newRow("asked: then turned on by Alt+T, which translates")
            << false << Asked::notGrantedAtOnce << "Alt+T" << 0;
        QTest::newRow("not asked: seen by the polling") << false << Asked::no << "poll" << 0;
        QTest::newRow("not asked: seen on coming back") << false << Asked::no << "return" << 0;
        QTest::newRow("not asked: turned on by Alt+T") << false << Asked::no << "Alt+T" << 0;
        QTest::newRow("already granted") << true << Asked::no << "" << 0;
        QTest::newRow("revoked") << true << Asked::no << "revoke" << 0;
        QTest::newRow("asked: granted once the step has gone")
            << false << Asked::notGrantedAtOnce << "leave" << 0;
    }

    void grant_bringsTheAssistantForwardOnlyWhenItAskedForIt() {
        QFETCH(bool, trustedAtShow);
        QFETCH(Asked, asked);
        QFETCH(QString, then);
        QFETCH(int, presentations);
        Fixture f(trustedAtShow, Status::authorized);
        // A translation stays under way until the end.
        FakeGate reading;
        // With the gate closed, a translation that starts cannot get past reading the selection,
        // so it is still running when the presentations are counted.
        reading.close();
        f.fakes.selectionReader->gate = &reading;
        f.page->show();
        // Coming on screen starts watching the switch.
        QCOMPARE(f.model->permission().isMonitoring(), !trustedAtShow);

        if (asked != Asked::no) {
            // Decides the answer to the button's request only. With notGrantedAtOnce the request
            // is made and remembered, but the grant must come from the second half of the row.
            f.fakes.accessibilityTrust->grantOnRequest = asked == Asked::grantedAtOnce;
            QTest::mouseClick(f.control<OnboardingButton>(QStringLiteral("allowAccessibility")),
                              Qt::LeftButton);
        }
        // From here on a request succeeds, which is what lets the Alt+T rows turn the switch on by
        // translating.
        f.fakes.accessibilityTrust->grantOnRequest = true;
        // Flips the system's switch without telling the page: false becomes true for "poll",
        // "return" and "leave", true becomes false for "revoke". The steps below decide how the
        // page may find out.
        if (then == QLatin1String("poll") || then == QLatin1String("leave") ||
            then == QLatin1String("return") || then == QLatin1String("revoke"))
            f.fakes.accessibilityTrust->trusted = !trustedAtShow;
        if (then == QLatin1String("poll"))
            f.fakes.clock.advance(AccessibilityPermission::pollingInterval);
        if (then == QLatin1String("return") || then == QLatin1String("revoke"))
            becomeActiveAgain();
        if (then == QLatin1String("Alt+T")) {
            f.model->coordinator().translateSelection();
            QVERIFY(f.model->coordinator().activity().isTranslating());
        }
        // Access was already granted above, but the clock has not moved and the application has
        // not returned, so the page has not seen it. It hides first, and the interval that passes
        // afterwards must present nothing.
        if (then == QLatin1String("leave")) {
            f.page->hide();
            f.fakes.clock.advance(AccessibilityPermission::pollingInterval);
        }

        // Lets queued work run before counting, so a presentation posted for later is caught in
        // the rows that expect 0 as well.
        QCoreApplication::processEvents();
        QCOMPARE(f.presented().size(), presentations);
        if (presentations)
            QCOMPARE(f.presented().first(),
                     std::pair(WindowID::onboarding, std::chrono::milliseconds(0)));
        // Shown in place all the same.
        if (then != QLatin1String("revoke") && then != QLatin1String("leave")) {
            // Holds for the rows with 0 presentations too: the card turns to granted whether or
            // not the window is brought forward.
            QCOMPARE(f.accessibility(), granted);
            QCOMPARE(f.step().footer(), Footer::none);
        }
        // Releases the waiting read while the gate still exists. It is declared after the fixture
        // and so is destroyed before it.
        reading.open();
    }

    void controls_doWhatTheySay() {
        Fixture f(false, Status::notDetermined, LoginStatus::requiresApproval);
        // The request for notifications will be answered with a refusal, which swaps the button
        // for the link to the settings that is clicked next.
        f.fakes.notificationCenter->statusAfterRequest = Status::denied;
        f.page->show();

        QTest::mouseClick(f.control<OnboardingButton>(QStringLiteral("allowAccessibility")),
                          Qt::LeftButton);
        QCOMPARE(f.fakes.accessibilityTrust->requests, 1);
        QTest::mouseClick(f.control<OnboardingButton>(QStringLiteral("allowNotifications")),
                          Qt::LeftButton);
        QCOMPARE(f.fakes.notificationCenter->requests, 1);
        QCOMPARE(f.notifications(), openSettings);
        QTest::mouseClick(
            f.control<OnboardingLinkButton>(QStringLiteral("openNotificationSettings")),
            Qt::LeftButton);
        QCOMPARE(f.fakes.notificationCenter->settingsOpened, 1);
        // The login item still waits for approval, and approval comes before the hint, so the
        // footer's button is visible and leads to the login item's settings.
        QTest::mouseClick(&f.page->footerButton(), Qt::LeftButton);
        QCOMPARE(f.fakes.loginItem->settingsOpened, 1);

        // Both requiresApproval and notRegistered show the switch as off. The first click
        // therefore registers and the second unregisters, each counted once.
        f.fakes.loginItem->currentStatus = LoginStatus::notRegistered;
        QTest::mouseClick(&f.page->loginSwitch(), Qt::LeftButton);
        QCOMPARE(f.fakes.loginItem->registerCalls, 1);
        QVERIFY(f.page->loginSwitch().isChecked());
        QTest::mouseClick(&f.page->loginSwitch(), Qt::LeftButton);
        QCOMPARE(f.fakes.loginItem->unregisterCalls, 1);
        QVERIFY(!f.page->loginSwitch().isChecked());
    }
};

QTEST_MAIN(tst_OnboardingPermissionsStep)
#include "tst_OnboardingPermissionsStep.moc"
