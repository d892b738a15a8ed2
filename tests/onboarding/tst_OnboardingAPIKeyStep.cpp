/*
 * Drives the assistant's key step through its real window, page and model, over fake services that
 * answer as each test decides. A test builds a Fixture, sets the answers of the fakes, then calls
 * show(), which must succeed before the page, its field or its model is reached. Input arrives as
 * mouse clicks, key presses or a draft set on the model, and the checks compare the key store, the
 * step's model and the widgets, which have to agree. To look at a verification still under way, a
 * test closes a FakeGate on the verifier and opens it later.
 */
#include "APIKeySetup.h"
#include "AppModel.h"
#include "DeepLWebPages.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "OnboardingAPIKeyStep.h"
#include "OnboardingAPIKeyStepModel.h"
#include "OnboardingBottomBar.h"
#include "OnboardingButton.h"
#include "OnboardingFlowModel.h"
#include "OnboardingLinkButton.h"
#include "OnboardingStatusText.h"
#include "OnboardingWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using Status = OnboardingAPIKeyStepModel::Status;
using Outcome = Result<DeepLUsage, TranslationError>;

// Lets the test tables carry these types as columns. The Outcome alias is needed here: the macro
// would take the comma between the two template arguments as the start of a second argument.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(std::optional<KeychainError>)

namespace {

// French figures as this platform's locale data gives them: thousands grouped by a narrow
// no-break space ("'" here).
QString fr(QString text) {
    // Changes its own copy of the text, so "450'000" comes back as 450 and 000 joined by U+202F.
    // Every apostrophe is replaced, so a sentence with a real one must not pass through here.
    return text.replace(QLatin1Char('\''), QChar(0x202F));
}

// Returns the error as an Outcome, because a data row accepts a value only in the exact type of
// its column.
Outcome failure(TranslationError::Kind kind) {
    return fail(TranslationError(kind));
}

// The assistant opened on its key step: access granted, no key stored unless `storedKey`.
struct Fixture {
    // The order of these members matters: the window is built on the model and the fakes, and
    // destruction runs in reverse, so the window goes first and the fakes last.
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<OnboardingWindow> window;

    explicit Fixture(std::optional<QString> storedKey = std::nullopt) {
        // The key is in the store before the model is built and started, since a stored key
        // changes the step on which the assistant opens.
        fakes.keyStore->key = storedKey;
        fakes.languageLister->hold();
        // The tests keep reaching the fakes through `fakes` after take(), which is how they change
        // an answer or read a record while the model runs.
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
        window = std::make_unique<OnboardingWindow>(
            *model, *fakes.keyboardLayout, fakes.keyEvents, [] { return true; }, [] {});
    }
    // Waits for the window to be active, because the focus checks and the typed keys depend on it.
    // Returns false when that does not happen, so call it inside QVERIFY.
    bool show() {
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        // With a key stored the assistant opens on the welcome step.
        while (window->flow().step() < OnboardingStep::apiKey)
            window->flow().advance();
        // The loop only moves forward, so an assistant that opened beyond the key step is reported
        // here as a failure.
        return window->flow().step() == OnboardingStep::apiKey;
    }
    OnboardingAPIKeyStep& page() const {
        // Asks the window for its page on each call, as the page changes with the step. On another
        // step the cast gives null, so this and the accessors built on it are for the key step
        // only.
        return *qobject_cast<OnboardingAPIKeyStep*>(window->page());
    }
    OnboardingAPIKeyStepModel& step() const { return page().model(); }
    QLineEdit& field() const { return page().keyField(); }
    OnboardingButton& primary() const { return window->bottomBar().primaryButton(); }
    // Sends real key events to the focused field, so the widget's own handling is tested too,
    // including its refusal of input while read-only.
    void type(const QString& key) const {
        field().setFocus();
        QTest::keyClicks(&field(), key);
    }
};

} // namespace

class tst_OnboardingAPIKeyStep : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Window system events are then handled within the call that reports them, which lets a
        // test check the effect of an application state change on the very next line.
        QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    // Verify pressed with what the user pasted: what is stored, what the status line says, and
    // what is left in the field.
    void verification_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Outcome>("answer");
        // Empty when the key store accepts the key. In the next column, empty means that no key
        // may be in the store afterwards.
        QTest::addColumn<std::optional<KeychainError>>("saveError");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QStringList>("lines");

        const QString usage = fr("450'000 caractères traduits sur 500'000 ce mois-ci.");
        // The blank and the line break around the key are dropped before it is stored, and the
        // ":fx" ending makes it a Free key.
        QTest::newRow("free key, trimmed, with its usage")
            << " abc:fx\n"
            << Outcome(DeepLUsage{450000, 500000}) << std::optional<KeychainError>()
            << std::optional<QString>("abc:fx") << Status::verified
            << QStringList{"Clé DeepL API Free vérifiée.", usage};
        // The ending is matched with its case: "abc:FX" counts as a Pro key, and is stored as
        // typed.
        QTest::newRow("pro key") << "abc:FX" << Outcome(DeepLUsage{450000, 500000})
                                 << std::optional<KeychainError>()
                                 << std::optional<QString>("abc:FX") << Status::verified
                                 << QStringList{"Clé DeepL API Pro vérifiée.", usage};
        // One below the limit of the next row: 999,999,999,999 still gives a usage line,
        // 1,000,000,000,000 gives none.
        QTest::newRow("the highest limit still shown")
            << "abc" << Outcome(DeepLUsage{1234, 999'999'999'999}) << std::optional<KeychainError>()
            << std::optional<QString>("abc") << Status::verified
            << QStringList{"Clé DeepL API Pro vérifiée.",
                           fr("1'234 caractères traduits sur 999'999'999'999 ce mois-ci.")};
        QTest::newRow("no practical limit: no usage line")
            << "abc" << Outcome(DeepLUsage{1234, 1'000'000'000'000})
            << std::optional<KeychainError>() << std::optional<QString>("abc") << Status::verified
            << QStringList{"Clé DeepL API Pro vérifiée."};
        // The verifier answers with an error, yet the key is stored: a used-up quota does not make
        // the key wrong. The status is therefore neither verified nor failed.
        QTest::newRow("quota used up: kept all the same")
            << "abc" << failure(TranslationError::Kind::quotaExceeded)
            << std::optional<KeychainError>() << std::optional<QString>("abc")
            << Status::quotaExceeded
            << QStringList{"Le quota de ce mois est épuisé : les traductions reprendront le mois "
                           "prochain."};
        QTest::newRow("refused") << "abc" << failure(TranslationError::Kind::invalidAPIKey)
                                 << std::optional<KeychainError>() << std::optional<QString>()
                                 << Status::failed << QStringList{APIKeySetup::refusedKeyMessage()};
        QTest::newRow("no connection")
            << "abc" << failure(TranslationError::Kind::noConnection)
            << std::optional<KeychainError>() << std::optional<QString>() << Status::failed
            << QStringList{TranslationError(TranslationError::Kind::noConnection).description()};
        // The verifier accepts the key but saving it fails, so the step must report a failure with
        // the store's message and not claim a verified key.
        QTest::newRow("the key ring refuses it")
            << "abc" << Outcome(DeepLUsage{1, 2})
            << std::optional<KeychainError>(KeychainError::unexpectedStatus(5))
            << std::optional<QString>() << Status::failed
            << QStringList{KeychainError::unexpectedStatus(5).description()};
    }

    void verification() {
        QFETCH(QString, typed);
        QFETCH(Outcome, answer);
        QFETCH(std::optional<KeychainError>, saveError);
        QFETCH(std::optional<QString>, stored);
        QFETCH(Status, status);
        QFETCH(QStringList, lines);
        Fixture f;
        f.fakes.keyVerifier->result = answer;
        f.fakes.keyStore->saveError = saveError;
        QVERIFY(f.show());
        // Sets the draft whole, as a paste delivers it, line break included.
        f.page().model().entry().setDraftKey(typed);
        // No gate is set, so the fake verifier answers during the click and the checks below need
        // no waiting.
        QTest::mouseClick(&f.page().verifyButton(), Qt::LeftButton);

        QCOMPARE(f.fakes.keyStore->key, stored);
        QCOMPARE(f.step().hasStoredKey(), stored.has_value());
        QCOMPARE(f.step().status(), status);
        QCOMPARE(f.step().statusLines(), lines);
        QCOMPARE(f.page().status().text(), lines.join(QLatin1Char('\n')));
        QVERIFY(f.page().status().isVisible());
        // Only a failure has the error tone. A used-up quota keeps the secondary one, since its
        // key was stored.
        QCOMPARE(f.page().status().tone(), status == Status::failed
                                               ? OnboardingStatusText::Tone::error
                                               : OnboardingStatusText::Tone::secondary);
        // A stored key shows alone; the way to get one goes.
        QCOMPARE(f.page().storedKeyRow().isVisible(), stored.has_value());
        QCOMPARE(f.field().isVisible(), !stored.has_value());
        QCOMPARE(f.page().helpBlock().isVisible(), !stored.has_value());
        QCOMPARE(f.page().skipLink().isVisible(), !stored.has_value());
        QCOMPARE(f.primary().isEnabled(), stored.has_value());
        if (stored) {
            // Once stored, the key no longer lingers in the draft.
            QCOMPARE(f.step().entry().draftKey(), QString());
            return;
        }
        // A failure keeps what was typed, and its message until the next verification.
        QCOMPARE(f.field().text(), typed);
        QVERIFY(!f.field().isReadOnly() && f.page().verifyButton().isEnabled());
        f.type(QStringLiteral("d"));
        QCOMPARE(f.step().statusLines(), lines);
    }

    // Disabled, the field and its button would hand the focus on to the link to DeepL's pages,
    // which Space or Return would then open.
    void verification_keepsTheFocusOnTheField_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("Return") << false;
        QTest::newRow("the button clicked") << true;
    }

    void verification_keepsTheFocusOnTheField() {
        QFETCH(bool, byMouse);
        Fixture f;
        FakeGate gate;
        gate.close();
        f.fakes.keyVerifier->gate = &gate;
        // A refusal keeps the field on the page after the answer, so that the focus can be checked
        // both during and after the verification.
        f.fakes.keyVerifier->result = failure(TranslationError::Kind::invalidAPIKey);
        QVERIFY(f.show());
        f.type(QStringLiteral("abc"));
        if (byMouse)
            QTest::mouseClick(&f.page().verifyButton(), Qt::LeftButton);
        else
            QTest::keyClick(&f.field(), Qt::Key_Return);

        QCOMPARE(f.step().status(), Status::verifying);
        QCOMPARE(QApplication::focusWidget(), &f.field());
        // The waiting verification resumes inside open(), so its result can be read at once.
        gate.open();
        QCOMPARE(f.step().status(), Status::failed);
        QCOMPARE(QApplication::focusWidget(), &f.field());
    }

    void whileVerifying_nothingCanBeSentAgain() {
        Fixture f;
        FakeGate gate;
        gate.close();
        f.fakes.keyVerifier->gate = &gate;
        QVERIFY(f.show());
        f.type(QStringLiteral("abc"));
        QTest::keyClick(&f.field(), Qt::Key_Return);

        QCOMPARE(f.step().status(), Status::verifying);
        QCOMPARE(f.page().status().text(), QStringLiteral("Vérification auprès de DeepL…"));
        QVERIFY(f.field().isReadOnly());
        QVERIFY(!f.page().verifyButton().isEnabled());
        // The button's accessible name changes as well, so a screen reader learns why it cannot be
        // pressed.
        QCOMPARE(QAccessible::queryAccessibleInterface(&f.page().verifyButton())
                     ->text(QAccessible::Name),
                 QStringLiteral("Vérification auprès de DeepL…"));
        QVERIFY(!f.primary().isEnabled());
        // Calls the model directly, past the disabled button and the read-only field: the model
        // itself has to ignore a second request, and the verifier's record stays at one key.
        f.step().verify();
        QCOMPARE(f.fakes.keyVerifier->keys.size(), 1);

        // Leaving the step does not stop the verification: its key is stored on the way.
        f.window->flow().skipAPIKey();
        gate.open();
        QCOMPARE(f.fakes.keyStore->key, std::optional<QString>("abc"));
        f.window->flow().goBack();
        QVERIFY(f.page().storedKeyRow().isVisible());
        // Compares the first line only, because a usage line may follow it. "abc" lacks the ":fx"
        // ending, hence Pro.
        QCOMPARE(f.page().status().text().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Clé DeepL API Pro vérifiée."));
        QVERIFY(!f.field().isVisible());
    }

    // The key is verified at once here, so that the primary button could be pressed by the same
    // Return had it gone on.
    void returnInTheField_verifiesAndPressesNothingElse_data() {
        QTest::addColumn<QString>("typed");
        // Also tells whether the draft can be verified at all: with 0 the button is disabled and
        // no key gets stored.
        QTest::addColumn<int>("requests");
        QTest::newRow("a key") << "abc" << 1;
        QTest::newRow("only blanks") << "   " << 0;
    }

    void returnInTheField_verifiesAndPressesNothingElse() {
        QFETCH(QString, typed);
        QFETCH(int, requests);
        Fixture f;
        QVERIFY(f.show());
        f.type(typed);
        QCOMPARE(f.page().verifyButton().isEnabled(), requests > 0);

        QTest::keyClick(&f.field(), Qt::Key_Return);
        // A stored key enables the primary button, so a Return passed on to it would have moved
        // the assistant to the next step.
        QCOMPARE(f.window->flow().step(), OnboardingStep::apiKey);
        QCOMPARE(f.fakes.keyVerifier->keys.size(), requests);
        QCOMPARE(f.step().hasStoredKey(), requests > 0);
    }

    void keyStoredAtOpening_showsOnlyThat() {
        Fixture f(QStringLiteral("stored"));
        QVERIFY(f.show());
        QVERIFY(f.page().storedKeyRow().isVisible());
        // A key found at opening is not verified again, so there is no status to show.
        QCOMPARE(f.step().status(), Status::none);
        QVERIFY(!f.page().status().isVisible());
        QVERIFY(!f.field().isVisible());
        QVERIFY(!f.page().helpBlock().isVisible());
        QVERIFY(f.primary().isEnabled());

        // Deleted elsewhere (the Settings window) while the assistant stayed open.
        f.fakes.keyStore->key.reset();
        // The step notices the deletion when the application becomes active again. It is active
        // already, so it must first go inactive for the second call to be a change.
        QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive);
        QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationActive);
        QVERIFY(f.field().isVisible());
        QVERIFY(!f.primary().isEnabled());
    }

    void links_leadToDeepLAndPastTheStep() {
        Fixture f;
        QVERIFY(f.show());
        QTest::mouseClick(f.page().findChild<OnboardingLinkButton*>(QStringLiteral("helpLink1")),
                          Qt::LeftButton);
        QTest::mouseClick(f.page().findChild<OnboardingLinkButton*>(QStringLiteral("helpLink2")),
                          Qt::LeftButton);
        // The order counts: the first link leads to signing up, the second to the page of the
        // keys.
        QCOMPARE(f.fakes.desktop.openedURLs,
                 (QList<QUrl>{DeepLWebPages::signUp(), DeepLWebPages::apiKeys()}));
        QCOMPARE(f.page().findChild<OnboardingLinkButton*>(QStringLiteral("helpLink1"))->text(),
                 DeepLWebPages::host());

        QTest::mouseClick(&f.page().skipLink(), Qt::LeftButton);
        // Skipping moves on although no key is stored, which the primary button does not allow.
        QCOMPARE(f.window->flow().step(), OnboardingStep::shortcut);
        QVERIFY(f.window->flow().isMovingForward());
    }

    // With large text the page is taller than the window: it scrolls, every text whole, and the
    // control that takes the focus comes into view.
    void largeText_scrollsRatherThanCutting() {
        const QFont font = QApplication::font();
        QFont large = font;
        large.setPointSizeF(font.pointSizeF() * 1.5);
        QApplication::setFont(large);
        // Restores the font even when a check returns early. Declared before the fixture, it runs
        // after the window is gone; the large font is likewise set before the window is built.
        auto restore = qScopeGuard([&] { QApplication::setFont(font); });
        Fixture f;
        QVERIFY(f.show());
        for (QLabel* label : f.page().findChildren<QLabel*>()) {
            // A wrapped label lower than the height its text needs at its present width would have
            // lines cut off.
            if (label->isVisible() && label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(label->text()));
        }
        OnboardingLinkButton& skip = f.page().skipLink();
        // The visible region is clipped by the scrolling area, so the link counts as visible only
        // when its full height shows.
        auto visible = [&] {
            const QRect shown = skip.visibleRegion().boundingRect();
            return shown.height() == skip.height();
        };
        // The link has to start out of view, or the check after the focus change would prove
        // nothing.
        QVERIFY(!visible());
        skip.setFocus(Qt::TabFocusReason);
        QVERIFY(visible());
    }

    void helpCards_readAsNumberedSteps() {
        Fixture f;
        QVERIFY(f.show());
        QStringList numbers;
        for (QLabel* label : f.page().helpBlock().findChildren<QLabel*>()) {
            QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(label);
            // The number of a card presents itself as a graphic with a spoken name; the other
            // labels are passed over. The comparison below also fixes their order.
            if (interface->role() == QAccessible::Graphic)
                numbers << interface->text(QAccessible::Name);
        }
        QCOMPARE(numbers, (QStringList{"Étape 1", "Étape 2", "Étape 3"}));
        QCOMPARE(QAccessible::queryAccessibleInterface(&f.field())->text(QAccessible::Name),
                 QStringLiteral("Clé API"));
        QCOMPARE(f.field().placeholderText(), QStringLiteral("Collez votre clé DeepL"));
        QCOMPARE(f.field().echoMode(), QLineEdit::Password);
    }
};

QTEST_MAIN(tst_OnboardingAPIKeyStep)
#include "tst_OnboardingAPIKeyStep.moc"
