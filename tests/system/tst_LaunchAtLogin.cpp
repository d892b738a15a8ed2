/*
 * Checks how LaunchAtLogin turns the answers of a login item service into a status, a message for
 * the user and log lines. The fake service is given a current status, a status to take after a
 * successful call and optionally a failure; setEnabled or refresh then runs and the results are
 * compared. Log lines are caught by a message handler that is installed around each test and
 * shares m_lines through a global pointer.
 */
#include "FakeLoginItemService.h"
#include "LaunchAtLogin.h"

#include <QSignalSpy>
#include <QTest>

using Status = LoginItemService::Status;

namespace {

// Collects the log lines of the launch-at-login category.
QStringList* capturedLines = nullptr;
// Receives what is not captured, so messages of other categories still reach the test's output.
QtMessageHandler previousHandler = nullptr;

// Qt accepts a plain function here, with no object attached, which is why the target list is
// reached through a global. qstrcmp also copes with a null category.
void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (capturedLines && qstrcmp(context.category, "merivault.Vernel.LaunchAtLogin") == 0)
        capturedLines->append(text);
    else
        previousHandler(type, context, text);
}

// The texts are written out here instead of being taken from the class, so a change of wording
// fails the tests.
const QString deniedMessage =
    QStringLiteral("Vernel n'est pas autorisé à s'ouvrir automatiquement. Autorisez-le dans les "
                   "paramètres du système.");
const QString invalidSignatureMessage =
    QStringLiteral("La signature de cette copie de Vernel n'est pas valide.");
const QString unavailableMessage =
    QStringLiteral("L'ouverture automatique n'est pas disponible pour cette copie de Vernel.");

} // namespace

class tst_LaunchAtLogin : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row too, so the line counts start from zero
    // for every row.
    void init() {
        m_lines.clear();
        capturedLines = &m_lines;
        previousHandler = qInstallMessageHandler(captureHandler);
    }

    void cleanup() {
        qInstallMessageHandler(previousHandler);
        capturedLines = nullptr;
    }

    void setEnabled_data() {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<Status>("initial");
        QTest::addColumn<int>("failureCode"); // 0: the call succeeds
        QTest::addColumn<Status>("statusAfterCall");
        QTest::addColumn<Status>("expectedStatus");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<int>("expectedLogLines");

        QTest::newRow("on, enabled") << true << Status::notRegistered << 0 << Status::enabled
                                     << Status::enabled << QString() << 0;
        QTest::newRow("on, requires approval")
            << true << Status::notRegistered << 0 << Status::requiresApproval
            << Status::requiresApproval << QString() << 0;
        // statusAfterCall is enabled but notRegistered is expected: a failed call must leave the
        // status as it was, and the differing values would show a mix-up.
        QTest::newRow("on, denied (11)") << true << Status::notRegistered << 11 << Status::enabled
                                         << Status::notRegistered << deniedMessage << 1;
        QTest::newRow("on, other code (7)")
            << true << Status::notRegistered << 7 << Status::enabled << Status::notRegistered
            << QStringLiteral("L'ouverture automatique n'a pas pu être modifiée (code 7).") << 1;
        // Code 6 is harmless when switching off, since the item is already absent: neither message
        // nor log line. The last row shows the same code as an error when switching on.
        QTest::newRow("off, never registered (6)")
            << false << Status::notRegistered << 6 << Status::notRegistered << Status::notRegistered
            << QString() << 0;
        QTest::newRow("off, invalid signature (3)")
            << false << Status::enabled << 3 << Status::notRegistered << Status::enabled
            << invalidSignatureMessage << 1;
        // The call itself succeeds, so nothing is logged; the message comes from the status
        // notFound.
        QTest::newRow("on, success but not found")
            << true << Status::notRegistered << 0 << Status::notFound << Status::notFound
            << unavailableMessage << 0;
        QTest::newRow("on, code 6 is an error when switching on")
            << true << Status::notRegistered << 6 << Status::enabled << Status::notRegistered
            << QStringLiteral("L'ouverture automatique n'a pas pu être modifiée (code 6).") << 1;
    }

    void setEnabled() {
        QFETCH(bool, enable);
        QFETCH(Status, initial);
        QFETCH(int, failureCode);
        QFETCH(Status, statusAfterCall);
        QFETCH(Status, expectedStatus);
        QFETCH(QString, expectedMessage);
        QFETCH(int, expectedLogLines);

        FakeLoginItemService service;
        service.currentStatus = initial;
        (enable ? service.statusAfterRegister : service.statusAfterUnregister) = statusAfterCall;
        // A failure is set only for a non-zero code, so the rows with 0 leave the service to
        // succeed.
        if (failureCode)
            service.failureCode = failureCode;
        LaunchAtLogin launch(service);

        launch.setEnabled(enable);

        // One call to the chosen side and none to the other: a failure is not retried.
        QCOMPARE(service.registerCalls, enable ? 1 : 0);
        QCOMPARE(service.unregisterCalls, enable ? 0 : 1);
        QCOMPARE(launch.status(), expectedStatus);
        QCOMPARE(launch.errorMessage(), expectedMessage);
        QCOMPARE(m_lines.size(), expectedLogLines);
        // Guards first(), which needs a non-empty list.
        if (expectedLogLines)
            QVERIFY(m_lines.first().startsWith(QStringLiteral("Ouverture de session : ")));
    }

    // A file error's errno that happens to equal a code of refusal (EAGAIN is 11) is no refusal.
    void fileError_isNeverARefusal() {
        FakeLoginItemService service;
        // Code 11 means a denial only in the service's usual domain. With the errno domain the
        // same number gives the general text with its code.
        service.failureDomain = LoginItemService::errnoDomain;
        service.failureCode = 11;
        LaunchAtLogin launch(service);
        launch.setEnabled(true);
        QCOMPARE(launch.errorMessage(),
                 QStringLiteral("L'ouverture automatique n'a pas pu être modifiée (code 11)."));
    }

    void failedSwitchOn_thenNotFound_keepsTheErrorsMessage() {
        FakeLoginItemService service;
        service.failureCode = 7;
        // On its own this status would give the message about unavailability; the error of the
        // call is more precise and wins.
        service.currentStatus = Status::notFound;
        LaunchAtLogin launch(service);
        launch.setEnabled(true);
        QCOMPARE(launch.errorMessage(),
                 QStringLiteral("L'ouverture automatique n'a pas pu être modifiée (code 7)."));
    }

    void successAfterFailure_clearsTheMessage() {
        FakeLoginItemService service;
        LaunchAtLogin launch(service);
        service.failureCode = 11;
        launch.setEnabled(true);
        QCOMPARE(launch.errorMessage(), deniedMessage);

        QSignalSpy messages(&launch, &LaunchAtLogin::errorMessageChanged);
        // failureCode is not reset in between, so the test counts on the fake failing for one call
        // only. The spy was created after the failure and sees just the clearing.
        launch.setEnabled(true);
        QCOMPARE(launch.errorMessage(), QString());
        QCOMPARE(launch.status(), Status::enabled);
        QCOMPARE(messages.count(), 1);
    }

    void refresh_followsAnOutsideChange_andKeepsTheMessage() {
        FakeLoginItemService service;
        service.currentStatus = Status::enabled;
        LaunchAtLogin launch(service);
        QCOMPARE(launch.status(), Status::enabled);
        service.failureCode = 3;
        // The failed switch-off leaves the status at enabled and sets a message, which is the
        // starting point for the refreshes.
        launch.setEnabled(false);

        QSignalSpy statuses(&launch, &LaunchAtLogin::statusChanged);
        service.currentStatus = Status::notRegistered;
        launch.refresh();
        // The second refresh finds the same status, so the signal count stays at 1.
        launch.refresh();
        QCOMPARE(launch.status(), Status::notRegistered);
        QCOMPARE(statuses.count(), 1);
        // A refresh rereads the status without clearing the error of the last call, so the user
        // can still read it.
        QCOMPARE(launch.errorMessage(), invalidSignatureMessage);
    }

private:
    QStringList m_lines;
};

QTEST_GUILESS_MAIN(tst_LaunchAtLogin)
#include "tst_LaunchAtLogin.moc"
