/*
 * Takes the whole first-run assistant window through its steps over fake services: navigation,
 * keyboard use, sliding pages, the bottom bar and the texts. A Fixture starts an AppModel on the
 * fakes and opens the window over it; tests then move either by clicking, as the user does, or by
 * calling the flow model directly, which is not held back by a disabled button. The flow runs
 * welcome, permissions, key, shortcut, ready. Where it starts depends on the fixture: with a key
 * stored but no access granted, it opens on permissions, so several tests correct for that before
 * counting steps.
 */
#include "APIKeySetup.h"
#include "AccessibilityPermission.h"
#include "AppModel.h"
#include "FakeAppServices.h"
#include "FakeKeyEventMonitor.h"
#include "OnboardingBottomBar.h"
#include "OnboardingButton.h"
#include "OnboardingCard.h"
#include "OnboardingFlowModel.h"
#include "OnboardingIconTile.h"
#include "OnboardingKeycaps.h"
#include "OnboardingPageIndicator.h"
#include "OnboardingReadyStep.h"
#include "OnboardingRowButton.h"
#include "OnboardingStyle.h"
#include "OnboardingWelcomeStep.h"
#include "OnboardingWindow.h"
#include "PageIndicatorTint.h"
#include "SettingsStore.h"
#include "TranslationError.h"
#include "WindowPresenter.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The modifier names do not match the labels the user sees: option is displayed as Alt, command as
// Ctrl and control as Super, as the rows of readyStep_data() expect.
const KeyCombination altT{17, KeyCombination::Modifiers::option};
const KeyCombination ctrlShiftF5{96, KeyCombination::Modifiers::command |
                                         KeyCombination::Modifiers::shift};
const KeyCombination superSpace{49, KeyCombination::Modifiers::control};

// Gives an empty string for an object without an accessible interface, so a missing one fails the
// comparison instead of crashing.
QString accessibleName(QObject* object) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    return interface ? interface->text(QAccessible::Name) : QString();
}

// The assistant's window over a started model whose accessibility and key the test chooses.
struct Fixture {
    // The window refers to the model, the keyboard layout and the key monitor, so it is declared
    // after all three and destroyed before them.
    FakeAppServices fakes;
    FakeKeyEventMonitor keyEvents;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<OnboardingWindow> window;
    // Read through a callback, so a test can change it after the window is built. True by default,
    // which makes page changes immediate and spares most tests from waiting for a slide.
    bool reduceMotion = true;
    int settingsOpened = 0;

    Fixture(bool granted, bool hasKey) {
        fakes.accessibilityTrust->trusted = granted;
        // The fake store has a key unless it is removed here, before the model starts and can read
        // it.
        if (!hasKey)
            fakes.keyStore->key.reset();
        // Gives any request for the languages a fixed successful answer, here a single language.
        fakes.languageLister->setOutcome(Result<QList<DeepLLanguage>, TranslationError>(
            QList<DeepLLanguage>{{QStringLiteral("fr"), QStringLiteral("French"), true, true}}));
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
        // Both callbacks capture this fixture's address, so a Fixture must stay where it was built
        // and must not be copied or moved.
        window = std::make_unique<OnboardingWindow>(
            *model, *fakes.keyboardLayout, keyEvents, [this] { return reduceMotion; },
            [this] { ++settingsOpened; });
    }

    bool show() {
        window->show();
        // Waits for the window to be active, not just visible. Qt has no focus widget in an
        // inactive window, and the keyboard tests send their keys to that widget.
        return QTest::qWaitForWindowActive(window.get());
    }
    OnboardingFlowModel& flow() const { return window->flow(); }
    OnboardingBottomBar& bar() const { return window->bottomBar(); }
    OnboardingButton& primary() const { return bar().primaryButton(); }
    QString title() const {
        // Looks in the current page on every call, so the result follows navigation. It needs a
        // page: once the window has closed, page() is null and this must not be called.
        const auto* label = window->page()->findChild<QLabel*>(QStringLiteral("title"));
        return label ? label->text() : QString();
    }
    QString message() const {
        const auto* label = window->page()->findChild<QLabel*>(QStringLiteral("message"));
        return label ? label->text() : QString();
    }
    // Returns the first button of the page with exactly this text. The permissions page has two
    // "Autoriser…" buttons, and the first is the one for accessibility. The bar's buttons are not
    // searched.
    QPushButton* button(const QString& text) const {
        for (auto* button : window->page()->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    void click(QAbstractButton* button) const {
        // A failed QVERIFY leaves this helper only, not the calling test. The failure is recorded,
        // no click is sent, and the test carries on with its next line.
        QVERIFY(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString indicatorName() const { return accessibleName(&bar().indicator()); }
    // Sends the key where a real one would go. If nothing has the focus, the window itself gets
    // it.
    void pressOnFocus(Qt::Key key) const {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), key);
    }
};

} // namespace

class tst_OnboardingWindow : public QObject {
    Q_OBJECT

private slots:
    void window_isTheAssistant() {
        Fixture f(true, true);
        QCOMPARE(f.window->objectName(), WindowID::onboarding);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Bienvenue dans Vernel"));
        // Equal minimum and maximum sizes are how a window of fixed size shows itself. The slide
        // test relies on the same width of 680.
        QCOMPARE(f.window->minimumSize(), QSize(680, 600));
        QCOMPARE(f.window->maximumSize(), QSize(680, 600));
        // The presenter finds the window by its identifier, so the object name checked above is
        // what makes this lookup work.
        QCOMPARE(findPresentableWindow(WindowID::onboarding), f.window.get());
        QCOMPARE(accessibleName(f.window.get()), QStringLiteral("Bienvenue dans Vernel"));
    }

    // First run, clicked through as the user does: welcome, permissions (waiting for the
    // access), the key skipped, the shortcut, then a ready step without a key that closes.
    void firstRun_walksThroughEveryStep() {
        Fixture f(false, false);
        // Makes the request succeed on the click itself, so the way on opens without polling or
        // coming back to the application.
        f.fakes.accessibilityTrust->grantOnRequest = true;
        QVERIFY(f.show());
        QVERIFY(qobject_cast<OnboardingWelcomeStep*>(f.window->page()));
        QVERIFY(!f.bar().isVisible());

        f.click(f.button(QStringLiteral("Commencer")));
        QCOMPARE(f.title(), QStringLiteral("Autoriser Vernel"));
        QVERIFY(f.bar().isVisible());
        QCOMPARE(f.indicatorName(), QStringLiteral("Étape 1 sur 4"));
        QCOMPARE(f.primary().text(), QStringLiteral("Continuer"));
        // The access is mandatory: the button already shows its text but stays closed until the
        // grant below.
        QVERIFY(!f.primary().isEnabled());

        f.click(f.button(QStringLiteral("Autoriser…")));
        QVERIFY(f.primary().isEnabled());
        f.click(&f.primary());
        QCOMPARE(f.title(), QStringLiteral("Relier votre compte DeepL"));
        QCOMPARE(f.indicatorName(), QStringLiteral("Étape 2 sur 4"));
        // Without a key the way on is closed here as well, and "Configurer plus tard" in the page
        // is the way past it.
        QVERIFY(!f.primary().isEnabled());

        f.click(f.button(QStringLiteral("Configurer plus tard")));
        QCOMPARE(f.title(), QStringLiteral("Votre raccourci"));
        QCOMPARE(f.indicatorName(), QStringLiteral("Étape 3 sur 4"));
        f.click(&f.primary());
        QCOMPARE(f.title(), QStringLiteral("Il ne manque que la clé DeepL"));
        QCOMPARE(f.indicatorName(), QStringLiteral("Étape 4 sur 4"));
        QCOMPARE(f.primary().text(), QStringLiteral("Terminé"));

        f.click(&f.primary());
        QVERIFY(!f.window->isVisible());
        // Closing discards the page as well as hiding the window, which is what lets a later
        // opening start over.
        QCOMPARE(f.window->page(), nullptr);
    }

    void reopening_startsOverWithNewPages() {
        Fixture f(true, true);
        QVERIFY(f.show());
        // Three moves from the welcome step: permissions, key, shortcut. With access and key both
        // present, the assistant has started on welcome.
        f.flow().advance();
        f.flow().advance();
        f.flow().advance();
        // A QPointer turns null when its widget is destroyed, so it can prove below that the old
        // page is gone and not merely hidden.
        QPointer<QWidget> shortcutPage = f.window->page();
        QCOMPARE(f.title(), QStringLiteral("Votre raccourci"));

        f.window->close();
        QVERIFY(!f.window->isVisible());
        // The check is repeated while events run, because a page may be deleted later than the
        // close itself.
        QTRY_VERIFY(!shortcutPage);

        QVERIFY(f.show());
        QVERIFY(qobject_cast<OnboardingWelcomeStep*>(f.window->page()));
        QVERIFY(!f.bar().isVisible());
    }

    void returnKey_data() {
        QTest::addColumn<bool>("granted");
        // Counted from the welcome step: 0 is welcome, 1 permissions, 2 key, 3 shortcut and 4
        // ready.
        QTest::addColumn<int>("advances");
        // Where the focus is: "" where the assistant put it.
        QTest::addColumn<QString>("focus");
        // After Return; "closed" when the window closed.
        QTest::addColumn<QString>("outcome");

        QTest::newRow("welcome presses Commencer") << true << 0 << ""
                                                   << "Autoriser Vernel";
        QTest::newRow("disabled primary: nothing") << false << 1 << ""
                                                   << "Autoriser Vernel";
        QTest::newRow("focus on Retour: the primary all the same") << true << 1 << "back"
                                                                   << "Relier votre compte DeepL";
        QTest::newRow("a text field keeps it") << true << 1 << "field"
                                               << "Autoriser Vernel";
        QTest::newRow("ready closes") << true << 4 << ""
                                      << "closed";
    }
    void returnKey() {
        QFETCH(bool, granted);
        QFETCH(int, advances);
        QFETCH(QString, focus);
        QFETCH(QString, outcome);
        Fixture f(granted, true);
        // The count must start from the step the window opened on. In the "disabled primary" row
        // that is permissions already, so the loop begins at 1, 1 is not below 1, and no move is
        // made.
        QVERIFY(f.show());
        // The key is stored: without accessibility the assistant opens on the permissions step.
        for (int i = f.flow().step() == OnboardingStep::permissions ? 1 : 0; i < advances; ++i)
            f.flow().advance();
        if (focus == QLatin1String("back"))
            f.bar().backButton().setFocus();
        // The page has no text field of its own at this step, so one is added. Return must stay
        // with it, and the title must not change although the primary button is enabled.
        if (focus == QLatin1String("field")) {
            auto* field = new QLineEdit(f.window->page());
            field->show();
            field->setFocus();
        }
        f.pressOnFocus(Qt::Key_Return);
        if (outcome == QLatin1String("closed"))
            QVERIFY(!f.window->isVisible());
        else
            QCOMPARE(f.title(), outcome);
    }

    void tabOrder_data() {
        QTest::addColumn<bool>("hasKey");
        // Moves separated by spaces, made from the welcome step; an empty path stays there.
        QTest::addColumn<QString>("path");
        // The controls Tab goes through, in order, the first one focused on arrival.
        QTest::addColumn<QStringList>("controls");

        QTest::newRow("welcome") << true << "" << QStringList{"Commencer"};
        QTest::newRow("permissions, not granted yet")
            << false << "advance" << QStringList{"Autoriser…", "Ouverture de session", "Retour"};
        QTest::newRow("key") << false << "advance advance"
                             << QStringList{"Clé API", "www.deepl.com", "Mes clés API",
                                            "Configurer plus tard", "Retour"};
        // The list begins with the bar's button because the focus arrives on it here, then goes
        // round to the page. On the other steps listed, the focus arrives inside the page.
        QTest::newRow("shortcut") << false << "advance advance skip"
                                  << QStringList{"Continuer",
                                                 "Raccourci de Traduire et remplacer la sélection",
                                                 "Retour"};
        // The only row with four plain advances: a key is stored, so the key step needs no
        // skipping.
        QTest::newRow("ready") << true << "advance advance advance advance"
                               << QStringList{"Commencer à traduire", "Ouvrir les Réglages",
                                              "Retour"};
    }
    void tabOrder() {
        QFETCH(bool, hasKey);
        QFETCH(QString, path);
        QFETCH(QStringList, controls);
        Fixture f(false, hasKey);
        QVERIFY(f.show());
        // Without accessibility and with a key, the assistant opens on the permissions step.
        if (f.flow().step() == OnboardingStep::permissions)
            f.flow().goBack();
        // advance() works here even though access is never granted in this test. Only the button
        // is closed, not the flow, so later steps can be reached directly.
        for (const QString& move : path.split(u' ', Qt::SkipEmptyParts)) {
            if (move == QLatin1String("skip"))
                f.flow().skipAPIKey();
            else
                f.flow().advance();
        }

        QStringList visited;
        for (qsizetype i = 0; i < controls.size(); ++i) {
            // The name is noted before Tab is pressed, so the first entry is the control that had
            // the focus on arrival. After as many presses as there are controls, the focus should
            // be back on it.
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(focus);
            // Catches a stop on something that is not a control, such as a label or a container,
            // which the names alone would not explain.
            QVERIFY(QList<QAccessible::Role>(
                        {QAccessible::Button, QAccessible::CheckBox, QAccessible::EditableText})
                        .contains(interface->role()));
            visited << interface->text(QAccessible::Name);
            f.pressOnFocus(Qt::Key_Tab);
        }
        QCOMPARE(visited, controls);
        // Round again to the first.
        QCOMPARE(accessibleName(QApplication::focusWidget()), controls.first());
    }

    void slide_data() {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("forward");

        QTest::newRow("forward") << false << true;
        QTest::newRow("backward") << false << false;
        QTest::newRow("reduced motion") << true << true;
    }
    void slide() {
        QFETCH(bool, reduceMotion);
        QFETCH(bool, forward);
        Fixture f(false, true);
        QVERIFY(f.show());
        QCOMPARE(f.flow().step(), OnboardingStep::permissions);
        // Changed only after the window is shown, so it applies to the move under test and not to
        // the opening.
        f.reduceMotion = reduceMotion;
        QPointer<QWidget> leaving = f.window->page();
        if (forward)
            f.flow().advance();
        else
            f.flow().goBack();
        QWidget* arriving = f.window->page();
        // The page is replaced at once, even when it slides: page() already gives the new one
        // while the old one is still moving out.
        QVERIFY(arriving != leaving);
        if (reduceMotion) {
            QVERIFY(!f.window->isSliding());
            QCOMPARE(arriving->pos(), QPoint(0, 0));
            // The old page may be deleted already or just hidden while its deletion is pending;
            // either will do.
            QVERIFY(!leaving || !leaving->isVisible());
        } else {
            // Both pages slide the same way: the new one comes in from the right going forward,
            // from the left going back.
            QVERIFY(f.window->isSliding());
            QVERIFY(leaving && leaving->isVisible());
            QCOMPARE(arriving->x() > 0, forward);
            // The pages touch, whatever the moment of the slide. Forward, with the old page at
            // -200, its right edge is 480, where the new one starts. Backward, with the old page
            // at 200 its edge is 880 and the new one is at -480, so 2 * 680 makes up the
            // difference.
            QCOMPARE(leaving->x() + leaving->width(), arriving->x() + (forward ? 0 : 2 * 680));
            QTRY_VERIFY(!f.window->isSliding());
            QCOMPARE(arriving->pos(), QPoint(0, 0));
        }
        // The old page must be destroyed in the end, not only moved out of view, or pages would
        // pile up with each move.
        QTRY_VERIFY(!leaving);
        // Back on the welcome step the bar goes; elsewhere it stays.
        QTRY_COMPARE(f.bar().isVisible(), forward);
    }

    // Back on the welcome step the bar fades out as it stood on the step it leaves: its dot
    // tinted, the way on as closed as it was. It comes back with the step it comes with.
    void bottomBar_fadesOutAsItStood() {
        Fixture f(false, true);
        QVERIFY(f.show());
        QCOMPARE(f.flow().step(), OnboardingStep::permissions);
        // Needs real motion: the point of the test is what the bar shows during the fade, after
        // the flow has left the step.
        f.reduceMotion = false;
        f.flow().goBack();
        QVERIFY(f.bar().isVisible());
        // The flow is already on welcome, which has no dot. The indicator, its accessible name and
        // the closed button must still describe the step that was left.
        QCOMPARE(f.bar().indicator().current(), 1);
        QVERIFY(isTinted(f.bar().indicator(), 1));
        QCOMPARE(f.indicatorName(), QStringLiteral("Étape 1 sur 4"));
        QVERIFY(!f.primary().isEnabled());
        QTRY_VERIFY(!f.bar().isVisible());

        // Access granted meanwhile.
        f.fakes.accessibilityTrust->trusted = true;
        // Changing the fake does not reach the model; refresh() makes it read the access again.
        f.model->permission().refresh();
        f.flow().advance();
        // The bar is back on the same step as before, yet open this time: it takes the present
        // state and not the one it faded out with.
        QVERIFY(f.primary().isEnabled());
        f.flow().advance();
        QTRY_VERIFY(!f.window->isSliding());
        QCOMPARE(f.indicatorName(), QStringLiteral("Étape 2 sur 4"));
        // The tint has to leave the first dot as well as reach the second, so both are checked.
        QVERIFY(isTinted(f.bar().indicator(), 2));
        QVERIFY(!isTinted(f.bar().indicator(), 1));
    }

    void readyStep_data() {
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<KeyCombination>("shortcut");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("caps");

        QTest::newRow("key, Alt+T")
            << true << altT << "Vernel est prêt"
            << "Sélectionnez un texte dans n'importe quelle app, puis appuyez sur Alt+T."
            << QStringList{"Alt", "T"};
        QTest::newRow("key, Ctrl+Maj+F5")
            << true << ctrlShiftF5 << "Vernel est prêt"
            << "Sélectionnez un texte dans n'importe quelle app, puis appuyez sur Ctrl+Maj+F5."
            << QStringList{"Ctrl", "Maj", "F5"};
        QTest::newRow("key, Super+Espace")
            << true << superSpace << "Vernel est prêt"
            << "Sélectionnez un texte dans n'importe quelle app, puis appuyez sur Super+Espace."
            << QStringList{"Super", "Espace"};
        // Without a key there is nothing to try out, so the message names no shortcut and the list
        // of caps is empty.
        QTest::newRow("no key") << false << altT << "Il ne manque que la clé DeepL"
                                << "Ajoutez votre clé dans les Réglages de Vernel pour "
                                   "commencer à traduire."
                                << QStringList{};
    }
    void readyStep() {
        QFETCH(bool, hasKey);
        QFETCH(KeyCombination, shortcut);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QStringList, caps);
        Fixture f(true, hasKey);
        // applyShortcut() gives something that tests as false when the shortcut is accepted. It is
        // applied before the window is shown, so the page is built with it.
        QVERIFY(!f.model->applyShortcut(shortcut));
        QVERIFY(f.show());
        // Loops until the step is reached instead of counting, as the starting step depends on the
        // fixture.
        while (f.flow().step() != OnboardingStep::ready)
            f.flow().advance();
        auto* page = qobject_cast<OnboardingReadyStep*>(f.window->page());
        QVERIFY(page);
        QCOMPARE(f.title(), title);
        QCOMPARE(f.message(), message);

        auto* keycaps = page->findChild<OnboardingKeycaps*>();
        auto* tile = page->findChild<OnboardingIconTile*>();
        if (hasKey) {
            // The two are exclusive: the key caps when a key is stored, the icon tile when it is
            // missing.
            QVERIFY(keycaps && !tile);
            QCOMPARE(keycaps->keys(), caps);
        } else {
            QVERIFY(!keycaps && tile);
            QCOMPARE(tile->symbol(), QStringLiteral("key.fill"));
        }
        // Side by side, whichever text is longer, the two cards are equally tall.
        const auto cards = page->findChildren<OnboardingCard*>();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0)->height(), cards.at(1)->height());
        QCOMPARE(cards.at(0)->y(), cards.at(1)->y());
    }

    // A key saved or a shortcut changed while the ready step is shown reaches it at once.
    void readyStep_followsTheKeyAndTheShortcut() {
        Fixture f(true, false);
        QVERIFY(f.show());
        // Without a stored key, skipping and then advancing once lands on the ready step from the
        // step the window opens on.
        f.flow().skipAPIKey();
        f.flow().advance();
        auto* page = qobject_cast<OnboardingReadyStep*>(f.window->page());
        QVERIFY(page && page->findChild<OnboardingIconTile*>());

        // Saving goes through the flow's own key setup, as the key step would do. With the fakes
        // the key counts as stored at once, so nothing is awaited.
        auto save = f.flow().keySetup().verifyAndSave(QStringLiteral("key"));
        QVERIFY(f.flow().keySetup().hasStoredKey());
        QCOMPARE(f.title(), QStringLiteral("Vernel est prêt"));
        // `page` is the pointer taken before the key was saved: the same page changes its contents
        // in place, and the tile has to be gone and not just hidden.
        QVERIFY(!page->findChild<OnboardingIconTile*>());
        QCOMPARE(f.primary().text(), QStringLiteral("Commencer à traduire"));

        QVERIFY(!f.model->applyShortcut(ctrlShiftF5));
        // The caps are looked up again because they did not exist when the page was created
        // without a key.
        QCOMPARE(page->findChild<OnboardingKeycaps*>()->keys(), (QStringList{"Ctrl", "Maj", "F5"}));
        QVERIFY(f.message().endsWith(QStringLiteral("appuyez sur Ctrl+Maj+F5.")));
    }

    // The whole row takes clicks, blank area included, reads as one button, and brings the
    // Settings window; the assistant stays where it is.
    void settingsRow_opensAndPresentsSettings() {
        Fixture f(true, true);
        QVERIFY(f.show());
        while (f.flow().step() != OnboardingStep::ready)
            f.flow().advance();
        auto* row = f.window->page()->findChild<OnboardingRowButton*>();
        QVERIFY(row);

        // Clicks 4 pixels from the right edge, halfway down, to hit the row away from its text. A
        // click that counted only on the label would leave settingsOpened at 0.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
        QCOMPARE(f.settingsOpened, 1);
        QCOMPARE(f.fakes.desktop.presentedWindows.size(), 1);
        // Opening and bringing forward are two separate effects: the callback counts the first,
        // the fake desktop records the second, here without delay.
        QCOMPARE(f.fakes.desktop.presentedWindows.last(), std::pair(WindowID::settings, 0ms));

        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(row);
        QCOMPARE(interface->role(), QAccessible::Button);
        QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Ouvrir les Réglages"));
        // No children on the accessibility side: the texts and icons inside the row are not read
        // as separate items.
        QCOMPARE(interface->childCount(), 0);
        // Presses the row the way assistive technology does, without the mouse. It must have the
        // same two effects as a click, so both counts go to 2.
        interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.settingsOpened, 2);
        QCOMPARE(f.fakes.desktop.presentedWindows.size(), 2);

        QVERIFY(f.window->isVisible());
        QCOMPARE(f.flow().step(), OnboardingStep::ready);
    }

    void welcomeStep_texts() {
        Fixture f(true, true);
        QVERIFY(f.show());
        auto* page = qobject_cast<OnboardingWelcomeStep*>(f.window->page());
        QVERIFY(page);
        QCOMPARE(page->title().text(), QStringLiteral("Bienvenue dans Vernel"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&page->title())->role(),
                 QAccessible::Heading);
        QCOMPARE(page->message().text(), QStringLiteral("Traduisez le texte sélectionné dans "
                                                        "n'importe quelle app avec Alt+T, sans "
                                                        "la quitter."));
        QCOMPARE(page->startButton().text(), QStringLiteral("Commencer"));
        QCOMPARE(page->duration().text(), QStringLiteral("Moins d'une minute"));
        QWidget* icon = page->findChild<QWidget*>(QStringLiteral("appIcon"));
        // The icon is decoration, so it is hidden from screen readers while staying visible on
        // screen.
        QVERIFY(QAccessible::queryAccessibleInterface(icon)->state().invisible);

        // The shortcut changes while the page is shown, and the sentence must follow in the same
        // page, without a move or a reopening.
        QVERIFY(!f.model->applyShortcut(ctrlShiftF5));
        QCOMPARE(page->message().text(), QStringLiteral("Traduisez le texte sélectionné dans "
                                                        "n'importe quelle app avec Ctrl+Maj+F5, "
                                                        "sans la quitter."));
    }
};

QTEST_MAIN(tst_OnboardingWindow)
#include "tst_OnboardingWindow.moc"
