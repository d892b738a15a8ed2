/*
 * Drives APIKeySetup through checking, saving, re-reading and deleting a key, and compares its
 * state, its return values and what ends up in the store. A fake store and a fake verifier supply
 * the outcomes; a closed FakeGate holds a verification open so that a test can act in the middle
 * of it. Some tests put a real DeepLClient and a local fake server behind the same interface to
 * show that HTTP statuses lead to the same states. The store and verifier are declared before the
 * APIKeySetup that uses them, so they outlive it.
 */
#include "APIKeySetup.h"
#include "DeepLClient.h"
#include "FakeAPIKeyStore.h"
#include "FakeAPIKeyVerifier.h"
#include "FakeDeepLServer.h"
#include "FakeGate.h"
#include "SystemClock.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using Kind = TranslationError::Kind;
using State = APIKeySetup::State;
using Verification = Result<DeepLUsage, TranslationError>;

// QtTest columns need registered metatypes. The alias is required as well: the comma in
// Result<DeepLUsage, TranslationError> would split the macro's argument in two.
Q_DECLARE_METATYPE(Verification)
Q_DECLARE_METATYPE(std::optional<KeychainError>)

namespace {

// Starts `task` and leaves its result in `*out`, which stays empty while the task is suspended, so
// a test can tell "still running" from any result. `out` must outlive the returned task, which the
// caller has to keep.
template<typename T> QCoro::Task<> collect(QCoro::Task<T> task, std::optional<T>* out) {
    out->emplace(co_await std::move(task));
}

// Turns a state into text so that a data row can name it and a failed comparison can be read. The
// usage counts and the failure message are part of the text: DeepLUsage{12, 900} becomes "saved
// 12/900".
QString describe(const State& state) {
    switch (state.kind()) {
    case State::Kind::idle:
        return QStringLiteral("idle");
    case State::Kind::verifying:
        return QStringLiteral("verifying");
    case State::Kind::saved:
        return QStringLiteral("saved %1/%2")
            .arg(state.usage().characterCount)
            .arg(state.usage().characterLimit);
    case State::Kind::savedQuotaExceeded:
        return QStringLiteral("savedQuotaExceeded");
    case State::Kind::failed:
        return QStringLiteral("failed: ") + state.message();
    }
    // Reached only by a kind outside the enumerators; the switch has no default, so compilers can
    // warn when a kind is added without a case.
    return {};
}

} // namespace

class TestAPIKeySetup : public QObject {
    Q_OBJECT

private slots:
    void verifyAndSave_outcomes_data();
    void verifyAndSave_outcomes();
    void verifyAndSave_refusesASecondVerificationMeanwhile();
    void verifyAndSave_overTheDeepLClient_data();
    void verifyAndSave_overTheDeepLClient();
    void destroyedWhileVerifying_endsQuietly_data();
    void destroyedWhileVerifying_endsQuietly();
    void newerVerification_supersedesTheRunningOne_data();
    void newerVerification_supersedesTheRunningOne();
    void refresh_readsTheStore_data();
    void refresh_readsTheStore();
    void deleteKey_outcomes_data();
    void deleteKey_outcomes();
    void observers_notifiedOnlyOnChange();
};

void TestAPIKeySetup::verifyAndSave_outcomes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Verification>("verification");
    QTest::addColumn<std::optional<KeychainError>>("saveError");
    QTest::addColumn<bool>("returned");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isFreeKey");
    QTest::addColumn<QStringList>("verified");

    // An empty error means that the store accepts the save.
    const std::optional<KeychainError> saves;
    const Verification usage = DeepLUsage{12, 900};
    // The typed text has a leading space and a trailing newline. The verifier and the store both
    // get "new:fx", so trimming comes before either of them, and the free-tier suffix is
    // recognised on the trimmed key.
    QTest::newRow("accepted, trimmed, free tier") << " new:fx\n"
                                                  << usage << saves << true << "saved 12/900"
                                                  << "new:fx" << true << QStringList{"new:fx"};
    QTest::newRow("suffix in capitals is not free")
        << "new:FX" << usage << saves << true << "saved 12/900"
        << "new:FX" << false << QStringList{"new:FX"};
    // An exhausted quota still proves that the key is genuine, so the row expects it to be stored
    // and the call to return true, unlike the failures below.
    QTest::newRow("exhausted quota is stored")
        << "new" << Verification(fail(TranslationError(Kind::quotaExceeded))) << saves << true
        << "savedQuotaExceeded"
        << "new" << false << QStringList{"new"};
    QTest::newRow("refused key") << "new"
                                 << Verification(fail(TranslationError(Kind::invalidAPIKey)))
                                 << saves << false << "failed: " + APIKeySetup::refusedKeyMessage()
                                 << "old" << false << QStringList{"new"};
    QTest::newRow("no network") << "new" << Verification(fail(TranslationError(Kind::noConnection)))
                                << saves << false << "failed: Pas de connexion Internet"
                                << "old" << false << QStringList{"new"};
    QTest::newRow("service unavailable")
        << "new" << Verification(fail(TranslationError::serverUnavailable(503))) << saves << false
        << "failed: DeepL est indisponible pour le moment"
        << "old" << false << QStringList{"new"};
    // Here DeepL accepts the key and the store does not. The verifier has seen "new", yet the call
    // returns false, the old key remains and the save callback is not run.
    QTest::newRow("store refuses the save")
        << "new" << usage << std::optional<KeychainError>(KeychainError::unexpectedStatus(-25308))
        << false << "failed: Impossible d'accéder au trousseau de clés (code -25308)."
        << "old" << false << QStringList{"new"};
    // Trimming leaves nothing, so the verifier is never asked and the state stays idle instead of
    // turning into a failure.
    QTest::newRow("blank key asks nothing") << " \n\t" << usage << saves << false << "idle"
                                            << "old" << false << QStringList{};
}

void TestAPIKeySetup::verifyAndSave_outcomes() {
    QFETCH(QString, typed);
    QFETCH(Verification, verification);
    QFETCH(std::optional<KeychainError>, saveError);
    QFETCH(bool, returned);
    QFETCH(QString, state);
    QFETCH(QString, stored);
    QFETCH(bool, isFreeKey);
    QFETCH(QStringList, verified);

    FakeAPIKeyStore store;
    // A key that is already there shows that a failed attempt leaves it alone: the rows that
    // return false expect "old" afterwards.
    store.key = QStringLiteral("old");
    store.saveError = saveError;
    FakeAPIKeyVerifier verifier;
    verifier.result = verification;
    int saves = 0;
    // The callback counts completed saves; the last check ties it to the return value, one call
    // for true and none for false.
    APIKeySetup setup(store, verifier, [&] { ++saves; });
    // No refresh() came before this, so the constructor itself reads the store.
    QVERIFY(setup.hasStoredKey());

    QCOMPARE(QCoro::waitFor(setup.verifyAndSave(typed)), returned);
    QCOMPARE(describe(setup.state()), state);
    QCOMPARE(store.key, std::optional<QString>(stored));
    // True in every row, as the store holds either the old key or its replacement.
    QCOMPARE(setup.hasStoredKey(), true);
    QCOMPARE(setup.isFreeKey(), isFreeKey);
    QCOMPARE(verifier.keys, verified);
    QCOMPARE(saves, returned ? 1 : 0);
}

void TestAPIKeySetup::verifyAndSave_refusesASecondVerificationMeanwhile() {
    FakeAPIKeyStore store;
    FakeAPIKeyVerifier verifier;
    FakeGate gate;
    // With the gate closed the verifier suspends, which keeps the first verification in its
    // "verifying" state for as long as the test needs.
    gate.close();
    verifier.gate = &gate;
    APIKeySetup setup(store, verifier);

    std::optional<bool> first;
    auto firstCall = collect(setup.verifyAndSave("first"), &first);
    QCOMPARE(describe(setup.state()), "verifying");
    // The refusal comes back at once with the gate still closed. If this call reached the verifier
    // it would wait there for good, as the gate opens only afterwards.
    QCOMPARE(QCoro::waitFor(setup.verifyAndSave("second")), false);
    QCOMPARE(verifier.keys, QStringList{"first"});

    gate.open();
    // Opening the gate resumes the first call before open() returns, so no event loop has to run
    // before these checks.
    QCOMPARE(first, std::optional<bool>(true));
    QCOMPARE(store.key, std::optional<QString>("first"));
}

void TestAPIKeySetup::verifyAndSave_overTheDeepLClient_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("state");

    QTest::newRow("accepted") << 200 << "saved 12/500000";
    QTest::newRow("403 refused") << 403 << "failed: " + APIKeySetup::refusedKeyMessage();
    QTest::newRow("456 exhausted") << 456 << "savedQuotaExceeded";
}

void TestAPIKeySetup::verifyAndSave_overTheDeepLClient() {
    QFETCH(int, status);
    QFETCH(QString, state);
    FakeDeepLServer server;
    server.setAcceptedKey("abc:fx");
    server.enqueue(status);
    const auto session = DeepLClient::makeSession();
    // The client has no key of its own. Success therefore shows that the typed key goes to DeepL,
    // and the free and paid prefixes show which endpoint it picked.
    DeepLClient client(*session, [] { return std::nullopt; }, SystemClock::shared(),
                       {server.baseURL("/free"), server.baseURL("/paid")});
    FakeAPIKeyStore store;
    APIKeySetup setup(store, client);

    QCoro::waitFor(setup.verifyAndSave("abc:fx\n"));
    QCOMPARE(describe(setup.state()), state);
    // Only the refusal leaves the store empty: status 456, the exhausted quota, stores the key
    // just as 200 does.
    QCOMPARE(store.key.has_value(), status != 403);
    QCOMPARE(server.requests().size(), 1);
    // The target shows two things at once: the key check is DeepL's usage call, and the suffix was
    // still recognised with the typed newline behind it.
    QCOMPARE(server.requests().first().target, QByteArray("/free/v2/usage"));
}

void TestAPIKeySetup::destroyedWhileVerifying_endsQuietly_data() {
    QTest::addColumn<bool>("overTheNetwork");
    QTest::newRow("fake verifier") << false;
    QTest::newRow("DeepL client") << true;
}

void TestAPIKeySetup::destroyedWhileVerifying_endsQuietly() {
    QFETCH(bool, overTheNetwork);
    FakeAPIKeyStore store;
    FakeAPIKeyVerifier verifier;
    FakeGate gate;
    gate.close();
    verifier.gate = &gate;
    FakeDeepLServer server;
    FakeDeepLServer::Reply slow;
    // Long enough that the workflow is destroyed well before the server would answer.
    slow.delay = std::chrono::seconds(5);
    server.enqueue(slow);
    const auto session = DeepLClient::makeSession();
    DeepLClient client(*session, [] { return std::nullopt; }, SystemClock::shared(),
                       {server.baseURL(), server.baseURL()});
    int saves = 0;
    // The cast gives both branches of the conditional one type, the interface; two unrelated
    // classes would not compile there. A unique_ptr is used so that the object can be destroyed in
    // mid-call.
    auto setup = std::make_unique<APIKeySetup>(
        store, overTheNetwork ? static_cast<APIKeyVerifying&>(client) : verifier, [&] { ++saves; });

    std::optional<bool> result;
    // The coroutine belongs to `call` and not to the setup object, so it is still alive after the
    // reset below and has to notice that its object is gone.
    auto call = collect(setup->verifyAndSave("key"), &result);
    // Without this wait the object could go before the request is sent, and the row would not
    // cover a request in flight.
    if (overTheNetwork)
        QTRY_COMPARE(server.requests().size(), 1);
    setup.reset();
    // Lets the fake verifier answer after the object's end. A coroutine that touched its members
    // here would read freed memory; it must return false and save nothing.
    gate.open();
    QTRY_COMPARE(result, std::optional<bool>(false));
    QCOMPARE(store.saveCount, 0);
    QCOMPARE(saves, 0);
}

// A deletion or a failing read during a verification ends its "verifying" state, which lets a
// second verification start while the first still waits for DeepL.
void TestAPIKeySetup::newerVerification_supersedesTheRunningOne_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("key deleted, both answered") << "delete" << false;
    QTest::newRow("failing read, both answered") << "refresh" << false;
    QTest::newRow("key deleted, workflow gone before the answers") << "delete" << true;
    QTest::newRow("failing read, workflow gone before the answers") << "refresh" << true;
}

void TestAPIKeySetup::newerVerification_supersedesTheRunningOne() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, destroyed);
    FakeAPIKeyStore store;
    FakeAPIKeyVerifier verifier;
    FakeGate gate;
    gate.close();
    verifier.gate = &gate;
    int saves = 0;
    auto setup = std::make_unique<APIKeySetup>(store, verifier, [&] { ++saves; });

    // Both answers are held back by one gate, so the order is fixed: the first starts, something
    // ends its state, the second starts, and only then do the answers arrive.
    std::optional<bool> first;
    auto firstCall = collect(setup->verifyAndSave("first"), &first);
    if (meanwhile == "delete") {
        setup->deleteKey();
    } else {
        // The error lasts for a single refresh(), which is enough to leave the "verifying" state.
        // It is cleared so that the second verification meets a working store.
        store.readError = KeychainError::invalidData();
        setup->refresh();
        store.readError.reset();
    }
    std::optional<bool> second;
    auto secondCall = collect(setup->verifyAndSave("second"), &second);
    // Both keys reached the verifier, which proves that the second call was not turned away as it
    // is during an undisturbed verification.
    QCOMPARE(verifier.keys, (QStringList{"first", "second"}));
    if (destroyed)
        setup.reset();
    gate.open();

    // Although its key was accepted, the overtaken call must not save: it would put back a key the
    // user has since deleted, or compete with the newer one. So at most one save happens, that of
    // "second".
    QCOMPARE(first, std::optional<bool>(false));
    QCOMPARE(second, std::optional<bool>(!destroyed));
    QCOMPARE(store.key, destroyed ? std::optional<QString>() : std::optional<QString>("second"));
    QCOMPARE(saves, destroyed ? 0 : 1);
    if (!destroyed)
        QCOMPARE(describe(setup->state()), "saved 12/500000");
}

void TestAPIKeySetup::refresh_readsTheStore_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<KeychainError>>("readError");
    QTest::addColumn<bool>("hasStoredKey");
    QTest::addColumn<QString>("state");

    QTest::newRow("stored key") << std::optional<QString>("abc:fx")
                                << std::optional<KeychainError>() << true << "idle";
    QTest::newRow("empty string counts as a key")
        << std::optional<QString>("") << std::optional<KeychainError>() << true << "idle";
    QTest::newRow("no key") << std::optional<QString>() << std::optional<KeychainError>() << false
                            << "idle";
    // The fake does hold a key here, but one that cannot be read counts as absent, and the reason
    // appears in the state.
    QTest::newRow("unreadable store")
        << std::optional<QString>("abc")
        << std::optional<KeychainError>(KeychainError::invalidData()) << false
        << "failed: La clé enregistrée dans le trousseau de clés est illisible.";
}

void TestAPIKeySetup::refresh_readsTheStore() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<KeychainError>, readError);
    QFETCH(bool, hasStoredKey);
    QFETCH(QString, state);
    FakeAPIKeyStore store;
    store.key = stored;
    store.readError = readError;
    FakeAPIKeyVerifier verifier;

    // Construction is the only step under test; it must leave both the flag and the state matching
    // the store.
    APIKeySetup setup(store, verifier);
    QCOMPARE(setup.hasStoredKey(), hasStoredKey);
    QCOMPARE(describe(setup.state()), state);
    // A stored free-tier key does not make the instance say so.
    QCOMPARE(setup.isFreeKey(), false);
}

void TestAPIKeySetup::deleteKey_outcomes_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<KeychainError>>("removeError");
    QTest::addColumn<bool>("hasStoredKey");
    QTest::addColumn<QString>("state");

    QTest::newRow("stored key removed")
        << std::optional<QString>("abc") << std::optional<KeychainError>() << false << "idle";
    // Deleting when nothing is stored is a success and shows no message.
    QTest::newRow("nothing to remove")
        << std::optional<QString>() << std::optional<KeychainError>() << false << "idle";
    // A refused removal leaves the key in place, so hasStoredKey() has to stay true beside the
    // failure message.
    QTest::newRow("store refuses")
        << std::optional<QString>("abc")
        << std::optional<KeychainError>(KeychainError::unexpectedStatus(-128)) << true
        << "failed: Impossible d'accéder au trousseau de clés (code -128).";
}

void TestAPIKeySetup::deleteKey_outcomes() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<KeychainError>, removeError);
    QFETCH(bool, hasStoredKey);
    QFETCH(QString, state);
    FakeAPIKeyStore store;
    FakeAPIKeyVerifier verifier;
    APIKeySetup setup(store, verifier);
    // Verifies a free-tier key first, because isFreeKey() turns true only through a verification
    // and the last check needs it set.
    QVERIFY(QCoro::waitFor(setup.verifyAndSave("abc:fx")));
    // Changes the store behind the object's back; refresh() must follow, or hasStoredKey() would
    // still describe the key saved above.
    store.key = stored;
    store.removeError = removeError;
    setup.refresh();

    setup.deleteKey();
    QCOMPARE(setup.hasStoredKey(), hasStoredKey);
    QCOMPARE(describe(setup.state()), state);
    // The flag tells of the last verified key: neither the refresh nor the deletion, successful or
    // not, clears it.
    QCOMPARE(setup.isFreeKey(), true);
}

void TestAPIKeySetup::observers_notifiedOnlyOnChange() {
    FakeAPIKeyStore store;
    FakeAPIKeyVerifier verifier;
    verifier.result = fail(TranslationError(Kind::noConnection));
    APIKeySetup setup(store, verifier);
    // The spies are attached after construction, so the constructor's own read is not counted.
    QSignalSpy stateChanges(&setup, &APIKeySetup::stateChanged);
    QSignalSpy keyChanges(&setup, &APIKeySetup::hasStoredKeyChanged);

    QVERIFY(!QCoro::waitFor(setup.verifyAndSave("abc")));
    QCOMPARE(stateChanges.size(), 2); // verifying, failed
    setup.refresh();
    // A successful read changes neither the missing key nor the failure on display, so it sends no
    // signal.
    QCOMPARE(stateChanges.size(), 2);
    QCOMPARE(keyChanges.size(), 0);

    verifier.result = DeepLUsage{1, 2};
    QVERIFY(QCoro::waitFor(setup.verifyAndSave("abc")));
    QVERIFY(QCoro::waitFor(setup.verifyAndSave("abc")));
    // The first save turns "no key" into "key"; the second replaces one key with another, which
    // the flag does not show.
    QCOMPARE(keyChanges.size(), 1);
    QCOMPARE(setup.state(), State::saved(DeepLUsage{1, 2}));
    // Two signals from the failed attempt and two from each success. The second "saved" equals the
    // first but still counts, because "verifying" came between them.
    QCOMPARE(stateChanges.size(), 6); // verifying, saved, verifying, saved
}

// The network client needs an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAPIKeySetup)
#include "tst_APIKeySetup.moc"
