/*
 * Drives the settings section for the DeepL key through its widgets and its model, over an
 * application model built from fakes, and checks what is shown, what is stored and which keys were
 * asked about. Fixture builds the started model and makes sections on it. The fake verifier notes
 * the keys it is asked about and answers with the result a test has set. For answers that must
 * come late, a test closes a gate, starts a request, changes the state and then opens the gate.
 * Without a closed gate the answer is in by the time the call returns, so the tests compare at
 * once instead of polling.
 */
#include "APIKeySection.h"
#include "APIKeySectionModel.h"
#include "AppModel.h"
#include "DeepLWebPages.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "LinkButton.h"
#include "SettingsGroup.h"
#include "UsageGauge.h"
#include "UsageGaugeView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using Tint = UsageGauge::Tint;
using Outcome = Result<DeepLUsage, TranslationError>;

// The data tables carry these types as columns, and QFETCH reads them back by meta type. Outcome
// needs its alias here: the comma between its template arguments would split the macro's argument
// in two.
Q_DECLARE_METATYPE(Tint)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(std::optional<KeychainError>)

namespace {

// Two counts that differ under the same limit, so that a comparison tells which of two answers is
// on show.
const DeepLUsage oldKeyUsage{111, 500000};
const DeepLUsage newKeyUsage{222, 500000};

// French figures as this platform's locale data gives them: the percent sign after a no-break
// space ("_" here), thousands grouped by a narrow no-break space ("'").
QString fr(QString text) {
    // Both marks are replaced wherever they stand, so a text passed here cannot hold a real
    // underscore or straight apostrophe: "500'000" comes out with U+202F between its two groups.
    return text.replace(QLatin1Char('_'), QChar(0x00A0)).replace(QLatin1Char('\''), QChar(0x202F));
}

// A started model over fakes; the key store holds `storedKey` when one is given.
struct Fixture {
    // Declared before the model, so destroyed after it. The tests go on setting and reading the
    // fakes after take() has handed the services over.
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;
    // The addresses the section asked to open, noted here instead of being opened.
    QList<QUrl> opened;

    explicit Fixture(std::optional<QString> storedKey = std::nullopt) {
        // Set before the model is built and started, so that it meets the key store in this state
        // from its first read.
        fakes.keyStore->key = storedKey;
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
    }
    // The section refers to this fixture's model, and its opener captures this fixture: the
    // fixture must outlive the section and stay where it is. The tests declare it first for that
    // reason.
    std::unique_ptr<APIKeySection> section() {
        return std::make_unique<APIKeySection>(*model, [this](const QUrl& url) { opened << url; });
    }
    FakeAPIKeyVerifier& verifier() { return *fakes.keyVerifier; }
};

// Qt reports an application state only when it differs from the last one, so the application has
// to go inactive before it can become active again. Both changes are handled before this returns,
// thanks to the synchronous events set in initTestCase().
void becomeActiveAgain() {
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive);
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationActive);
}

} // namespace

// Tests that check isVisible() show their section or view first: a child of a window that is not
// shown reports false whatever the section decided for it.
class tst_APIKeySection : public QObject {
    Q_OBJECT

private slots:
    // Window system events are then handled inside the call that reports them rather than queued.
    // The checks right after becomeActiveAgain() depend on it.
    void initTestCase() { QWindowSystemInterface::setSynchronousWindowSystemEvents(true); }

    // `limited` says whether a gauge is expected at all; `fraction` is the share after it has been
    // held between 0 and 1. The rows sit on the edges where the colour, the rounding or the form
    // of the display changes.
    void gauge_data() {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<Tint>("tint");
        QTest::addColumn<QString>("sentence");

        QTest::newRow("nothing used") << 0ll << 500000ll << true << fr("0_%") << 0.0 << Tint::accent
                                      << fr("0 caractères traduits sur 500'000 ce mois-ci.");
        // 450000 / 500000 is exactly 0.9, so the boundary itself already counts as orange.
        QTest::newRow("90 %: orange")
            << 450000ll << 500000ll << true << fr("90_%") << 0.9 << Tint::orange
            << fr("450'000 caractères traduits sur 500'000 ce mois-ci.");
        // 499999 / 500000 is 0.999998: the text rounds up to 100, but the tint goes by the
        // unrounded share and is not red until the count reaches the limit.
        QTest::newRow("rounds to 100 %, still orange")
            << 499999ll << 500000ll << true << fr("100_%") << 0.999998 << Tint::orange
            << fr("499'999 caractères traduits sur 500'000 ce mois-ci.");
        QTest::newRow("all used: red")
            << 500000ll << 500000ll << true << fr("100_%") << 1.0 << Tint::red
            << fr("500'000 caractères traduits sur 500'000 ce mois-ci.");
        // 650000 / 500000 would be 1.3: the fraction and the percentage stop at full, while the
        // sentence still gives the real count.
        QTest::newRow("beyond the limit: full and red")
            << 650000ll << 500000ll << true << fr("100_%") << 1.0 << Tint::red
            << fr("650'000 caractères traduits sur 500'000 ce mois-ci.");
        // A limit of zero cannot be divided by; it reads as a full gauge rather than as an empty
        // one or as no limit.
        QTest::newRow("no limit at all: full and red")
            << 5ll << 0ll << true << fr("100_%") << 1.0 << Tint::red
            << fr("5 caractères traduits sur 0 ce mois-ci.");
        // The share is held at 0 from below, yet the sentence shows the count as it came, minus
        // sign included.
        QTest::newRow("a negative count reads as nothing used")
            << -5ll << 100ll << true << fr("0_%") << 0.0 << Tint::accent
            << fr("-5 caractères traduits sur 100 ce mois-ci.");
        // One below the threshold is still a limit. The share, about 0.0000000012, shows as 0 in
        // the text but must not be lost from the fraction.
        QTest::newRow("just below 10^12: a gauge")
            << 1234ll << 999999999999ll << true << fr("0_%") << 1234 / 999999999999.0
            << Tint::accent << fr("1'234 caractères traduits sur 999'999'999'999 ce mois-ci.");
        // From this limit on the usage counts as unlimited. The last three values are fillers,
        // which gauge() does not compare when `limited` is false.
        QTest::newRow("10^12: the count alone")
            << 1234567ll << 1000000000000ll << false << fr("1'234'567 caractères") << 0.0
            << Tint::accent << QString();
    }

    void gauge() {
        QFETCH(qint64, used);
        QFETCH(qint64, limit);
        QFETCH(bool, limited);
        QFETCH(QString, value);
        QFETCH(double, fraction);
        QFETCH(Tint, tint);
        QFETCH(QString, sentence);

        // A fixed locale, so that the expected figures do not depend on the session the test runs
        // in.
        const QLocale french(QLocale::French, QLocale::France);
        const DeepLUsage usage{used, limit};
        const UsageGauge gauge(usage);
        QCOMPARE(!gauge.isUnlimited(), limited);
        if (limited) {
            QCOMPARE(gauge.fraction(), fraction);
            QCOMPARE(gauge.tint(), tint);
        }

        UsageGaugeView view;
        view.setLocale(french);
        view.setUsage(usage);
        view.show();
        QCOMPARE(view.valueLabel()->text(), value);
        QCOMPARE(view.gauge()->isVisible(), limited);
        QCOMPARE(view.sentenceLabel()->isVisible(), limited);
        // The gauge and the sentence are hidden here, so their contents are left unchecked.
        if (!limited)
            return;
        QCOMPARE(view.sentenceLabel()->text(), sentence);
        // The bar counts in whole steps, so the share is scaled to its maximum and rounded: with a
        // maximum of 1000, 0.9 would be 900.
        QCOMPARE(view.gauge()->value(), int(std::lround(fraction * view.gauge()->maximum())));
        QCOMPARE(view.gauge()->accessibleName(), QStringLiteral("Utilisation du quota DeepL"));
        // The description is the sentence without its ending, full stop included: "450'000
        // caractères traduits sur 500'000".
        QCOMPARE(view.gauge()->accessibleDescription(),
                 QString(sentence).remove(QStringLiteral(" ce mois-ci.")));
    }

    // The usage is set once, before the second locale: the view has to rewrite its texts by
    // itself. The figures change form, "90%" losing its space, while the words of the sentence
    // stay French.
    void gauge_followsLocaleChanges() {
        UsageGaugeView view;
        view.setLocale(QLocale(QLocale::French, QLocale::France));
        view.setUsage({450000, 500000});
        view.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(view.valueLabel()->text(), QStringLiteral("90%"));
        QCOMPARE(view.sentenceLabel()->text(),
                 QStringLiteral("450,000 caractères traduits sur 500,000 ce mois-ci."));
    }

    // `answer` is what the verifier gives to each question and `saveError` what the key store
    // gives on saving. The columns from `askedAbout` on are what must be seen afterwards, with the
    // keys asked about in order.
    void save_data() {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<Outcome>("answer");
        QTest::addColumn<std::optional<KeychainError>>("saveError");
        QTest::addColumn<QStringList>("askedAbout");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("draftAfter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("showsUsage");

        const QStringList none;
        const std::optional<KeychainError> saves;
        const std::optional<QString> nothing;
        // The verifier would accept anything here, so the empty list of questions shows that the
        // blank draft itself stops the save. The draft keeps its white space.
        QTest::newRow("blank draft: nothing happens")
            << QStringLiteral(" \n\t ") << Outcome(newKeyUsage) << saves << none << nothing
            << QStringLiteral(" \n\t ") << QString() << false;
        // The key is trimmed before it is verified, not just before it is stored. It is asked
        // about once: the usage that came with the verification is shown without a second load.
        QTest::newRow("surrounding white space: saved trimmed, field emptied")
            << QStringLiteral("  abc:fx\n") << Outcome(newKeyUsage) << saves
            << QStringList{QStringLiteral("abc:fx")} << std::optional(QStringLiteral("abc:fx"))
            << QString() << QString() << true;
        QTest::newRow("refused key: the draft stays, the refusal shows")
            << QStringLiteral("wrong")
            << Outcome(fail(TranslationError(TranslationError::Kind::invalidAPIKey))) << saves
            << QStringList{QStringLiteral("wrong")} << nothing << QStringLiteral("wrong")
            << APIKeySetup::refusedKeyMessage() << false;
        // A used-up quota still proves the key valid, so it is stored, but this answer brings no
        // figures. The second question is the load of the usage; it fails the same way, so the
        // gauge stays hidden and no message shows.
        QTest::newRow("quota used up: saved, the usage is asked for again")
            << QStringLiteral("full")
            << Outcome(fail(TranslationError(TranslationError::Kind::quotaExceeded))) << saves
            << QStringList{QStringLiteral("full"), QStringLiteral("full")}
            << std::optional(QStringLiteral("full")) << QString() << QString() << false;
        // The key passes the verification and fails on being stored, so it was asked about once,
        // and the draft stays for another try.
        QTest::newRow("the key store refuses: its message")
            << QStringLiteral("abc") << Outcome(newKeyUsage)
            << std::optional(KeychainError::unexpectedStatus(-25308))
            << QStringList{QStringLiteral("abc")} << nothing << QStringLiteral("abc")
            << KeychainError::unexpectedStatus(-25308).description() << false;
    }

    void save() {
        QFETCH(QString, draft);
        QFETCH(Outcome, answer);
        QFETCH(std::optional<KeychainError>, saveError);
        QFETCH(QStringList, askedAbout);
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, draftAfter);
        QFETCH(QString, message);
        QFETCH(bool, showsUsage);

        Fixture f;
        f.verifier().result = answer;
        f.fakes.keyStore->saveError = saveError;
        auto section = f.section();
        section->show();
        // Counted after the start and the first show, so that the difference taken at the end
        // holds just the refreshes caused by the save.
        const int catalogRefreshes = f.fakes.languageLister->calls();
        // Set through the model rather than typed, so that the next check also shows the field
        // following the model.
        section->model().setDraftKey(draft);
        QCOMPARE(section->keyField()->text(), draft);
        QCOMPARE(section->saveButton()->isEnabled(), !draft.trimmed().isEmpty());
        // Return is pressed even when the button is disabled: for the blank draft, the keyboard
        // must be stopped as the button is.
        QTest::keyClick(section->keyField(), Qt::Key_Return);

        QCOMPARE(f.verifier().keys, askedAbout);
        QCOMPARE(f.fakes.keyStore->key, stored);
        QCOMPARE(section->model().draftKey(), draftAfter);
        QCOMPARE(section->group()->messageLabel()->text(), message);
        if (!message.isEmpty()) {
            // The failure above the note, the link last.
            QTest::qWait(0);
            // Positions are mapped to the section because a label's own y() is relative to its
            // parent, and the parents may differ.
            const int failure =
                section->group()->messageLabel()->mapTo(section.get(), QPoint()).y();
            const int note = section->group()->footerLabel()->mapTo(section.get(), QPoint()).y();
            QVERIFY(failure < note);
            QVERIFY(note < section->keysLink()->mapTo(section.get(), QPoint()).y());
        }
        // The field and the delete button take each other's place: exactly one of them shows,
        // depending on whether a key is stored.
        QCOMPARE(section->model().hasStoredKey(), stored.has_value());
        QCOMPARE(section->keyField()->isVisible(), !stored.has_value());
        QCOMPARE(section->deleteButton()->isVisible(), stored.has_value());
        QCOMPARE(section->gauge()->isVisible(), showsUsage);
        if (showsUsage)
            QCOMPARE(section->gauge()->usage(), newKeyUsage);
        // A newly stored key has the languages listed again, once; a save that stores nothing must
        // not cause it.
        QCOMPARE(f.fakes.languageLister->calls() - catalogRefreshes, stored ? 1 : 0);
    }

    // The closed gate holds the verification open, which makes the state in between visible to the
    // checks.
    void verification_locksTheEntryWhileItRuns() {
        Fixture f;
        FakeGate gate;
        gate.close();
        f.verifier().gate = &gate;
        auto section = f.section();
        section->show();
        QTest::keyClicks(section->keyField(), QStringLiteral("abc"));
        section->saveButton()->click();

        QVERIFY(section->model().isVerifying());
        QVERIFY(section->keyField()->isReadOnly());
        QVERIFY(!section->saveButton()->isEnabled());
        // The progress label is looked up by its text among all the labels, and must be visible,
        // since a hidden one could hold the same text.
        const auto verifying = section->findChildren<QLabel*>();
        QVERIFY(std::any_of(verifying.begin(), verifying.end(), [](QLabel* label) {
            return label->isVisible() &&
                   label->text() == QStringLiteral("Vérification auprès de DeepL…");
        }));
        // A second click during the verification must not ask again. The verifier notes a key when
        // asked, not when it answers, so the count is already 1 with the gate closed.
        section->saveButton()->click();
        QCOMPARE(f.verifier().keys.size(), 1);

        gate.open();
        QVERIFY(!section->model().isVerifying());
        QVERIFY(section->model().hasStoredKey());
        QVERIFY(section->gauge()->isVisible());
    }

    // Disabled, the field and its button would hand the focus on to the link to DeepL's pages,
    // which Space or Return would then open.
    void verification_keepsTheFocusOnTheEntry_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Return, refused") << false << true;
        QTest::newRow("the button clicked, refused") << true << true;
        QTest::newRow("Return, saved") << false << false;
        QTest::newRow("the button clicked, saved") << true << false;
    }

    void verification_keepsTheFocusOnTheEntry() {
        QFETCH(bool, byMouse);
        QFETCH(bool, refused);
        Fixture f;
        FakeGate gate;
        gate.close();
        f.verifier().gate = &gate;
        if (refused)
            f.verifier().result = fail(TranslationError(TranslationError::Kind::invalidAPIKey));
        auto section = f.section();
        section->show();
        // Without an active window, QApplication::focusWidget() would not report the field.
        QVERIFY(QTest::qWaitForWindowActive(section.get()));
        section->keyField()->setFocus();
        QTest::keyClicks(section->keyField(), QStringLiteral("abc"));
        if (byMouse)
            QTest::mouseClick(section->saveButton(), Qt::LeftButton);
        else
            QTest::keyClick(section->keyField(), Qt::Key_Return);

        QVERIFY(section->model().isVerifying());
        // The field is read-only and not disabled, so it can hold the focus. After a mouse click
        // the focus must be there too, as the button is disabled meanwhile.
        QCOMPARE(QApplication::focusWidget(), section->keyField());
        gate.open();
        QVERIFY(!section->model().isVerifying());
        // Saved, the key's place goes to what replaces it.
        QCOMPARE(QApplication::focusWidget(),
                 refused ? static_cast<QWidget*>(section->keyField()) : section->deleteButton());
    }

    void storedKey_usageIsLoadedOnShowAndOnActivation() {
        Fixture f(QStringLiteral("old"));
        f.verifier().result = oldKeyUsage;
        auto section = f.section();
        // Building a section asks nothing; the usage is first loaded when it is shown.
        QVERIFY(f.verifier().keys.isEmpty());
        section->show();
        QCOMPARE(f.verifier().keys, QStringList{QStringLiteral("old")});
        QVERIFY(section->gauge()->isVisible());
        QCOMPARE(section->gauge()->usage(), oldKeyUsage);

        // Characters translated elsewhere meanwhile.
        f.verifier().result = newKeyUsage;
        becomeActiveAgain();
        QCOMPARE(f.verifier().keys.size(), 2);
        QCOMPARE(section->gauge()->usage(), newKeyUsage);

        // A hidden section stays quiet.
        section->hide();
        becomeActiveAgain();
        QCOMPARE(f.verifier().keys.size(), 2);
    }

    // The user did not ask for this load, so its failure gives no message, unlike a failed save.
    // The key still counts as stored and can be deleted.
    void usageFailure_hidesTheGaugeOnly() {
        Fixture f(QStringLiteral("old"));
        f.verifier().result = fail(TranslationError(TranslationError::Kind::noConnection));
        auto section = f.section();
        section->show();
        QVERIFY(!section->gauge()->isVisible());
        QVERIFY(section->deleteButton()->isVisible());
        QCOMPARE(section->group()->messageLabel()->text(), QString());
    }

    void loadStillRunning_whenTheKeyIsDeleted_showsNothingOfIt() {
        Fixture f(QStringLiteral("old"));
        FakeGate gate;
        gate.close();
        f.verifier().gate = &gate;
        f.verifier().result = oldKeyUsage;
        auto section = f.section();
        section->show();
        QCOMPARE(gate.waiting(), 1);

        // The load started by show() is still waiting, so its answer comes when there is no longer
        // a key it could belong to.
        section->model().deleteKey();
        gate.open();

        QVERIFY(!section->model().usage());
        QVERIFY(!section->gauge()->isVisible());
        QVERIFY(section->keyField()->isVisible());
    }

    void loadStillRunning_whenTheKeyIsReplaced_showsOnlyTheNewKey() {
        Fixture f(QStringLiteral("old"));
        FakeGate gate;
        gate.close();
        f.verifier().gate = &gate;
        f.verifier().result = oldKeyUsage;
        auto section = f.section();
        section->show();

        // Requests from here on are answered at once, while the old key's load still waits at the
        // gate it was started with.
        f.verifier().gate = nullptr;
        section->model().deleteKey();
        f.verifier().result = newKeyUsage;
        section->model().setDraftKey(QStringLiteral("new"));
        section->model().save();
        QCOMPARE(section->gauge()->usage(), newKeyUsage);
        gate.open();

        QCOMPARE(section->model().usage(), std::optional(newKeyUsage));
        QCOMPARE(section->gauge()->usage(), newKeyUsage);
    }

    // Two loads for the same key, each held at its own gate, answer in reverse order. Comparing
    // keys could not tell them apart: what counts is which was asked last.
    void olderLoadAnsweringLast_neverOverwritesTheNewerOne() {
        Fixture f(QStringLiteral("old"));
        FakeGate first;
        FakeGate second;
        first.close();
        second.close();
        f.verifier().gate = &first;
        f.verifier().result = oldKeyUsage;
        auto section = f.section();
        section->show();
        f.verifier().gate = &second;
        f.verifier().result = newKeyUsage;
        becomeActiveAgain();

        second.open();
        QCOMPARE(section->model().usage(), std::optional(newKeyUsage));
        first.open();
        QCOMPARE(section->model().usage(), std::optional(newKeyUsage));
    }

    void sectionGoneWhileItsTasksWait_endsQuietly() {
        Fixture f(QStringLiteral("old"));
        FakeGate gate;
        gate.close();
        f.verifier().gate = &gate;
        {
            // The inner scope destroys the section while the gate is closed, so both answers
            // arrive after it has gone.
            auto section = f.section();
            section->show();
            section->model().deleteKey();
            section->model().setDraftKey(QStringLiteral("new"));
            section->model().save();
            // One is the load of the old key's usage, the other the verification of the new key.
            // Since the old key is deleted by now, a key in the store at the end could only be the
            // new one.
            QCOMPARE(gate.waiting(), 2);
        }
        gate.open();
        // The verification was cancelled with its section: nothing was stored.
        QCOMPARE(f.fakes.keyStore->key, std::nullopt);
    }

    void deletion_asksFirst_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed: the key goes, the field comes back") << true;
        QTest::newRow("cancelled: nothing changes") << false;
    }

    void deletion_asksFirst() {
        QFETCH(bool, confirmed);
        Fixture f(QStringLiteral("old"));
        auto section = f.section();
        section->show();
        QVERIFY(section->gauge()->isVisible());

        // The click returns with the dialog still open; a dialog that ran its own event loop here
        // would block the test.
        section->deleteButton()->click();
        QMessageBox* dialog = section->deleteConfirmation();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer la clé DeepL ?"));
        QCOMPARE(dialog->informativeText(),
                 QStringLiteral("Vernel ne pourra plus traduire tant qu'une nouvelle clé n'aura "
                                "pas été enregistrée."));
        QStringList buttons;
        QAbstractButton* choice = nullptr;
        // The buttons are found by their texts, and the texts sorted before comparing, because
        // their order in the box depends on the platform's style.
        for (QAbstractButton* button : dialog->buttons()) {
            buttons << button->text();
            if (button->text() ==
                (confirmed ? QStringLiteral("Supprimer") : QStringLiteral("Annuler")))
                choice = button;
        }
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("Annuler"), QStringLiteral("Supprimer")}));
        // Closing the dialog with Escape must count as cancelling, never as deleting.
        QCOMPARE(dialog->escapeButton()->text(), QStringLiteral("Annuler"));
        QVERIFY(choice);
        choice->click();

        QCOMPARE(f.fakes.keyStore->key.has_value(), !confirmed);
        QCOMPARE(section->gauge()->isVisible(), !confirmed);
        QCOMPARE(section->keyField()->isVisible(), confirmed);
        QCOMPARE(section->deleteButton()->isVisible(), !confirmed);
    }

    void footer_andLink() {
        Fixture f;
        auto section = f.section();
        section->show();
        QCOMPARE(
            section->group()->footerLabel()->text(),
            QStringLiteral("La clé est conservée dans le trousseau de clés de votre session."));
        QCOMPARE(section->keysLink()->accessibleName(),
                 QStringLiteral("Gérer vos clés sur ") + DeepLWebPages::host());
        section->keysLink()->click();
        QCOMPARE(f.opened, QList<QUrl>{DeepLWebPages::apiKeys()});
        QCOMPARE(section->keyField()->echoMode(), QLineEdit::Password);
        QCOMPARE(section->keyField()->placeholderText(), QStringLiteral("Collez votre clé DeepL"));
        QCOMPARE(section->keyField()->accessibleName(), QStringLiteral("Clé API"));
    }

    void tab_walksEveryControl_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no key") << false
                                << QStringList{QStringLiteral("keyField"),
                                               QStringLiteral("saveKey"),
                                               QStringLiteral("keysLink")};
        QTest::newRow("stored key")
            << true << QStringList{QStringLiteral("deleteKey"), QStringLiteral("keysLink")};
    }

    void tab_walksEveryControl() {
        QFETCH(bool, stored);
        QFETCH(QStringList, names);
        Fixture f(stored ? std::optional(QStringLiteral("old")) : std::nullopt);
        auto section = f.section();
        section->show();
        section->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(section.get()));
        // A draft enables the save button; Tab would pass over it while disabled, and the walk
        // would miss a stop.
        if (!stored)
            QTest::keyClicks(section->keyField(), QStringLiteral("abc"));
        // The chain also holds widgets that Tab does not stop at, such as labels and hidden
        // controls; the loop goes on to the first one that is visible, enabled and takes Tab
        // focus.
        QWidget* first = section->nextInFocusChain();
        while (first &&
               !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus)))
            first = first->nextInFocusChain();
        QVERIFY(first);
        first->setFocus();
        QStringList walked;
        // Each turn notes the focused control, checks that a screen reader has a name for it, then
        // presses Tab to reach the control of the next turn.
        for (int i = 0; i < names.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            walked << focused->objectName();
            QVERIFY2(
                !QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name).isEmpty(),
                qPrintable(focused->objectName()));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(walked, names);
    }
};

QTEST_MAIN(tst_APIKeySection)
#include "tst_APIKeySection.moc"
