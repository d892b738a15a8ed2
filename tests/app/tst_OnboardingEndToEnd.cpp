#include "AtspiTree.h"
#include "FakeDeepLServer.h"
#include "SystemTray.h"
#include "TargetApplication.h"
#include "VernelProcess.h"
#include "XTestKeyboard.h"

#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

const QString apiKey = QStringLiteral("e2e-onboarding-0123456789:fx");
const QString assistantTitle = QStringLiteral("Bienvenue dans Vernel");
const QString settingsTitle = QStringLiteral("Réglages");
const QByteArray translation = "Guten Tag, Welt";

const QString welcomeStep = QStringLiteral("Bienvenue dans Vernel");
const QString permissionsStep = QStringLiteral("Autoriser Vernel");
const QString keyStep = QStringLiteral("Relier votre compte DeepL");
const QString shortcutStep = QStringLiteral("Votre raccourci");
const QString readyStep = QStringLiteral("Vernel est prêt");
const QString readyWithoutKeyStep = QStringLiteral("Il ne manque que la clé DeepL");
const QString keyCaps = QStringLiteral("Raccourci de Traduire et remplacer la sélection");

// A focus change in Vernel's own windows can hold its main thread for seconds (its AT-SPI focus
// listener asks the bus about objects that Vernel itself serves): the waits that follow one are
// long, and end as soon as what they wait for holds.
constexpr int longWait = 20000;

// Keys pressed through XTest, as the user's keyboard would (xdotool's names: "Return", "Tab").
bool press(const QString& key) {
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}) == 0;
}

bool type(const QString& text) {
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("type"), QStringLiteral("--delay"),
                              QStringLiteral("20"), text}) == 0;
}

bool hasRequested(const FakeDeepLServer& server, const QByteArray& path) {
    const auto& requests = server.requests();
    return std::any_of(requests.cbegin(), requests.cend(), [&](const auto& request) {
        return request.target.contains(path) &&
               request.headers.value("authorization").endsWith(apiKey.toUtf8());
    });
}

} // namespace

// The built vernel executable in the headless session, beside a real XEmbed tray and the fake
// DeepL server of this process, started as a user finds it on a first launch: the first-run
// assistant opens, is walked with the keyboard alone while a screen reader follows it over the
// AT-SPI bus, and leaves a key in the Secret Service with which Alt+T translates.
//
// Vernel's accessibility bridge is forced on, so that the walk can be read with the
// assistive-technology switch off: Qt reads the switch once, at start.
class tst_OnboardingEndToEnd : public QObject {
    Q_OBJECT

    FakeDeepLServer m_server;
    XTestKeyboard m_keyboard;
    SystemTray m_tray;
    VernelProcess m_vernel;
    std::optional<AtspiTree> m_tree;

    QByteArray vernelOutput() { return "vernel said:\n" + m_vernel.output(); }

    // Vernel started as the row's user left the session.
    bool launch(bool hasKey, bool accessibility) {
        if (!(hasKey ? VernelProcess::storeAPIKey(apiKey) : VernelProcess::removeAPIKey()) ||
            !VernelProcess::setAccessibility(accessibility))
            return false;
        m_tree.reset();
        if (!m_vernel.start(m_server.baseURL()) ||
            !TargetApplication::waitFor([] { return VernelProcess::isNameOwned(); }, 10000) ||
            !TargetApplication::waitFor([this] { return m_tray.holdsIconOf(m_vernel.processId()); },
                                        10000))
            return false;
        m_tree = AtspiTree::ofProcess(m_vernel.processId());
        return m_tree.has_value();
    }

    // Another launch of the executable, which hands over to the running one and exits.
    bool launchAgain() {
        VernelProcess second;
        return second.start(m_server.baseURL()) &&
               TargetApplication::waitFor([&] { return !second.isRunning(); }, 10000) &&
               second.exitCode() == 0;
    }

    AtspiElement assistant() const { return m_tree->window(assistantTitle); }

    bool isAssistantInFront() const {
        const AtspiElement window = assistant();
        return window && window.hasState(QStringLiteral("active")) &&
               TargetApplication::frontProcessId() == m_vernel.processId();
    }

    bool waitForAssistantInFront() const {
        return AtspiTree::waitFor([this] { return isAssistantInFront(); }, longWait);
    }

    int shownWindows() const {
        const QList<AtspiElement> windows = m_tree->application().children();
        return int(std::count_if(windows.cbegin(), windows.cend(), [](const AtspiElement& window) {
            return window.hasState(QStringLiteral("showing"));
        }));
    }

    // The title of the step on screen; empty while two pages slide past each other.
    QString shownStep() const {
        QStringList shown;
        for (const AtspiElement& heading : m_tree->showing(QStringLiteral("heading")))
            shown << heading.name();
        return shown.size() == 1 ? shown.first() : QString();
    }

    QString focusedName() const { return m_tree->focused().name(); }

    // Waits for the step titled `title` with the focus on the control named `focus`, as a screen
    // reader announces them.
    bool reachedStep(const QString& title, const QString& focus) const {
        return AtspiTree::waitFor([&] { return shownStep() == title && focusedName() == focus; },
                                  longWait);
    }

    QByteArray whereWeAre() const {
        return QStringLiteral("on \"%1\", focus on \"%2\"")
            .arg(shownStep(), focusedName())
            .toUtf8();
    }

    bool isShowing(const QString& role, const QString& name) const {
        const QList<AtspiElement> shown = m_tree->showing(role);
        return std::any_of(shown.cbegin(), shown.cend(),
                           [&](const AtspiElement& element) { return element.name() == name; });
    }

    // A button on screen that cannot be pressed.
    bool isDisabledButton(const QString& name) const {
        const QList<AtspiElement> shown = m_tree->showing(QStringLiteral("push button"));
        return std::any_of(shown.cbegin(), shown.cend(), [&](const AtspiElement& button) {
            return button.name() == name && !button.hasState(QStringLiteral("enabled"));
        });
    }

    // Tab, until the control named `name` has the focus; false when a round of the window's
    // controls goes by without it.
    bool tabTo(const QString& name) const {
        for (int i = 0; i < 12; ++i) {
            if (focusedName() == name)
                return true;
            const AtspiElement before = m_tree->focused();
            if (!press(QStringLiteral("Tab")) ||
                !AtspiTree::waitFor([&] { return focusedName() != before.name(); }, longWait))
                return false;
        }
        return focusedName() == name;
    }

    // A first launch with the switch on, walked on from the key step by "Configurer plus tard" to
    // the shortcut step.
    void launchToTheShortcutStep() {
        QVERIFY2(launch(false, true), vernelOutput());
        QVERIFY2(waitForAssistantInFront(), vernelOutput());
        QVERIFY2(reachedStep(keyStep, QStringLiteral("Clé API")), whereWeAre());
        QVERIFY2(tabTo(QStringLiteral("Configurer plus tard")), whereWeAre());
        QVERIFY(press(QStringLiteral("space")));
        QVERIFY2(reachedStep(shortcutStep, QStringLiteral("Continuer")), whereWeAre());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_keyboard.isUsable());
        QVERIFY2(!m_keyboard.isAltTGrabbed(), "Alt+T is already taken in this session");
        QVERIFY(AtspiTree::connect());
        QVERIFY(m_tray.start());
        // Nothing chosen yet.
        QVERIFY(VernelProcess::writeDefaults({}));
        m_server.setAcceptedKey(apiKey);
        m_server.setTranslation(translation, "FR");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void cleanup() {
        m_tree.reset();
        m_vernel.stop();
    }

    void cleanupTestCase() { m_tray.stop(); }

    // A first run with the switch off starts at the welcome step; with the switch already on, at
    // the key step, which is all that is missing.
    void firstLaunch_walkedWithTheKeyboard_thenAltTTranslates_data() {
        QTest::addColumn<bool>("accessibility");
        QTest::newRow("switch off") << false;
        QTest::newRow("switch already on") << true;
    }

    void firstLaunch_walkedWithTheKeyboard_thenAltTTranslates() {
        QFETCH(bool, accessibility);
        QVERIFY2(launch(false, accessibility), vernelOutput());
        QVERIFY2(waitForAssistantInFront(), vernelOutput());

        if (!accessibility) {
            QVERIFY2(reachedStep(welcomeStep, QStringLiteral("Commencer")), whereWeAre());
            QVERIFY(press(QStringLiteral("Return")));

            QVERIFY2(reachedStep(permissionsStep, QStringLiteral("Autoriser…")), whereWeAre());
            QCOMPARE(m_tree->focused().description(), QStringLiteral("Accessibilité"));
            QVERIFY(isDisabledButton(QStringLiteral("Continuer")));
            // Return does nothing while the way on is closed.
            QVERIFY(press(QStringLiteral("Return")));
            QTest::qWait(300);
            QCOMPARE(shownStep(), permissionsStep);
            QVERIFY(press(QStringLiteral("space")));
            QVERIFY(AtspiTree::waitFor([] { return VernelProcess::isAccessibilityEnabled(); }));
            QVERIFY2(reachedStep(permissionsStep, QStringLiteral("Continuer")), whereWeAre());
            QVERIFY(isShowing(QStringLiteral("label"), QStringLiteral("Autorisée")));
            QVERIFY(isAssistantInFront());
            QVERIFY(press(QStringLiteral("Return")));
        }

        QVERIFY2(reachedStep(keyStep, QStringLiteral("Clé API")), whereWeAre());
        QVERIFY(isDisabledButton(QStringLiteral("Continuer")));
        QVERIFY(type(apiKey));
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(AtspiTree::waitFor(
                     [this] {
                         return isShowing(QStringLiteral("label"),
                                          QStringLiteral("Clé enregistrée"));
                     },
                     longWait),
                 vernelOutput());
        QVERIFY(hasRequested(m_server, "/v2/usage"));
        // The field and its help have gone: the way on takes the focus.
        QVERIFY2(reachedStep(keyStep, QStringLiteral("Continuer")), whereWeAre());
        QCOMPARE(VernelProcess::storedAPIKey(), apiKey);
        // The saved key brings the language list.
        QVERIFY(AtspiTree::waitFor([this] { return hasRequested(m_server, "/v3/languages"); }));
        QVERIFY(press(QStringLiteral("Return")));

        // The key caps record a shortcut with the global one let go meanwhile; Escape gives it
        // back unchanged.
        QVERIFY2(reachedStep(shortcutStep, QStringLiteral("Continuer")), whereWeAre());
        QVERIFY2(tabTo(keyCaps), whereWeAre());
        QVERIFY(press(QStringLiteral("space")));
        QVERIFY2(AtspiTree::waitFor([this] { return !m_keyboard.isAltTGrabbed(); }, longWait),
                 whereWeAre());
        QVERIFY(m_tree->focused().description().startsWith(
            QStringLiteral("En attente d'un raccourci")));
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY(AtspiTree::waitFor([this] { return m_keyboard.isAltTGrabbed(); }, longWait));
        QVERIFY2(AtspiTree::waitFor(
                     [this] {
                         return m_tree->focused().description().startsWith(
                             QStringLiteral("Alt T."));
                     },
                     longWait),
                 qPrintable(m_tree->focused().description()));
        // Return goes on from the key caps too: Space is theirs, Return the window's.
        QVERIFY(press(QStringLiteral("Return")));

        QVERIFY2(reachedStep(readyStep, QStringLiteral("Commencer à traduire")), whereWeAre());
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(AtspiTree::waitFor([this] { return !assistant(); }), whereWeAre());
        QCOMPARE(shownWindows(), 0);
        QVERIFY2(m_vernel.isRunning(), vernelOutput());

        TargetApplication app;
        QVERIFY(app.startFixture(TargetApplication::Kind::gtk));
        QVERIFY(app.setText(QStringLiteral("entry"), QStringLiteral("Bonjour le monde")));
        QVERIFY(app.select(QStringLiteral("entry"), 0, 16));
        m_keyboard.pressAltT();
        QVERIFY2(app.waitForText(QStringLiteral("entry"), QString::fromUtf8(translation)),
                 vernelOutput());
        QCOMPARE(VernelProcess::storedAPIKey(), apiKey);
    }

    // Without a key the assistant opens at launch (the walk above); with a key it opens only for
    // the switch, on the step that turns it on.
    void launchWithAKey_opensTheAssistantOnlyForTheSwitch_data() {
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<QString>("step");
        QTest::newRow("switch off: the assistant, for the switch") << false << permissionsStep;
        QTest::newRow("switch on: nothing but the tray icon") << true << QString();
    }

    void launchWithAKey_opensTheAssistantOnlyForTheSwitch() {
        QFETCH(bool, accessibility);
        QFETCH(QString, step);
        QVERIFY2(launch(true, accessibility), vernelOutput());

        if (step.isEmpty()) {
            // The assistant would have been shown before the event loop ran, so before the tray
            // could take the icon.
            QVERIFY(!AtspiTree::waitFor([this] { return shownWindows() > 0; }, 1000));
            QVERIFY(TargetApplication::frontProcessId() != m_vernel.processId());
            QVERIFY(m_tray.holdsIconOf(m_vernel.processId()));
            return;
        }
        QVERIFY2(waitForAssistantInFront(), vernelOutput());
        QVERIFY2(reachedStep(step, QStringLiteral("Autoriser…")), whereWeAre());
        QCOMPARE(shownWindows(), 1);
    }

    // With a key and the switch off, the assistant waits on its permissions step while the user
    // goes on in another application. There the first Alt+T turns the switch on and translates in
    // place: the step notes the grant without taking the focus. A grant the assistant asks for
    // itself, by its button, brings it back to the front.
    void switchTurnedOn_whileTheUserIsElsewhere_data() {
        QTest::addColumn<bool>("byTheAssistant");
        QTest::newRow("by Alt+T in another application") << false;
        QTest::newRow("by the assistant's Autoriser…") << true;
    }

    void switchTurnedOn_whileTheUserIsElsewhere() {
        QFETCH(bool, byTheAssistant);
        QVERIFY2(launch(true, false), vernelOutput());
        QVERIFY2(waitForAssistantInFront(), vernelOutput());
        QVERIFY2(reachedStep(permissionsStep, QStringLiteral("Autoriser…")), whereWeAre());
        TargetApplication app;
        QVERIFY(app.startFixture(TargetApplication::Kind::gtk));
        QVERIFY(app.setText(QStringLiteral("entry"), QStringLiteral("Bonjour le monde")));
        QVERIFY(app.select(QStringLiteral("entry"), 0, 16));

        if (byTheAssistant) {
            // As an assistive tool presses it, without bringing the window forward first.
            const AtspiElement allow =
                m_tree->find(QStringLiteral("push button"), QStringLiteral("Autoriser…"));
            QVERIFY2(allow.doAction(QStringLiteral("Press")),
                     qPrintable(allow.actions().join(u',')));
            QVERIFY(AtspiTree::waitFor([] { return VernelProcess::isAccessibilityEnabled(); }));
            QVERIFY2(waitForAssistantInFront(), vernelOutput());
        } else {
            m_keyboard.pressAltT();
            QVERIFY2(
                app.waitForText(QStringLiteral("entry"), QString::fromUtf8(translation), 10000),
                QStringLiteral("the entry holds \"%1\", the assistant %2 in front\n")
                        .arg(app.text(QStringLiteral("entry")),
                             isAssistantInFront() ? QStringLiteral("is") : QStringLiteral("is not"))
                        .toUtf8() +
                    vernelOutput());
            QVERIFY(VernelProcess::isAccessibilityEnabled());
            QCOMPARE(TargetApplication::frontProcessId(), app.processId());
            QVERIFY(!isAssistantInFront());
        }
        // Either way the step shows the grant where it stands, and the way on opens.
        QVERIFY2(
            AtspiTree::waitFor(
                [this] { return isShowing(QStringLiteral("label"), QStringLiteral("Autorisée")); },
                longWait),
            whereWeAre());
        QVERIFY(!isDisabledButton(QStringLiteral("Continuer")));
        QCOMPARE(shownStep(), permissionsStep);
    }

    // A second launch opens nothing new while the assistant is shown, even behind another
    // application: the same window comes to the front where the user left it.
    void secondLaunch_whileTheAssistantIsShown_bringsItToTheFront() {
        QVERIFY2(launch(false, true), vernelOutput());
        QVERIFY2(waitForAssistantInFront(), vernelOutput());
        QVERIFY2(reachedStep(keyStep, QStringLiteral("Clé API")), whereWeAre());
        QVERIFY(press(QStringLiteral("Tab")));
        QVERIFY(AtspiTree::waitFor([this] { return focusedName() != QStringLiteral("Clé API"); }));
        const QString focus = focusedName();
        TargetApplication other;
        QVERIFY(other.startFixture(TargetApplication::Kind::gtk));

        QVERIFY(launchAgain());

        QVERIFY2(waitForAssistantInFront(), vernelOutput());
        QVERIFY2(reachedStep(keyStep, focus), whereWeAre());
        QCOMPARE(shownWindows(), 1);
    }

    // Closed without a key, the assistant is what a second launch opens again, afresh.
    void secondLaunch_afterTheAssistantClosedWithoutAKey_opensItAgain() {
        launchToTheShortcutStep();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(reachedStep(readyWithoutKeyStep, QStringLiteral("Terminé")), whereWeAre());
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(AtspiTree::waitFor([this] { return !assistant(); }), whereWeAre());

        QVERIFY(launchAgain());

        QVERIFY2(waitForAssistantInFront(), vernelOutput());
        QVERIFY2(reachedStep(keyStep, QStringLiteral("Clé API")), whereWeAre());
        QVERIFY(!m_tree->window(settingsTitle));
        QCOMPARE(shownWindows(), 1);
    }

    // A screen reader or voice control presses the key caps while another application is in
    // front: no key could reach them there, so no recording runs, and Alt+T stays Vernel's.
    void keyCapsPressed_whileAnotherApplicationIsInFront_leavesAltTWorking() {
        launchToTheShortcutStep();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(AtspiTree::waitFor([this] { return m_keyboard.isAltTGrabbed(); }, longWait));
        TargetApplication other;
        QVERIFY(other.startFixture(TargetApplication::Kind::gtk));
        QVERIFY(AtspiTree::waitFor(
            [this] { return !assistant().hasState(QStringLiteral("active")); }, longWait));
        const AtspiElement caps = m_tree->find(QStringLiteral("push button"), keyCaps);
        QVERIFY(caps);

        QVERIFY(caps.press(longWait));

        QVERIFY2(caps.description().startsWith(QStringLiteral("Alt T.")),
                 qPrintable(caps.description()));
        QVERIFY(m_keyboard.isAltTGrabbed());
    }

    // The keys that the tray menu shows work in Vernel's windows: Ctrl+, opens Settings from the
    // assistant, Ctrl+Q quits from Settings. While a recording runs they are the recorder's.
    void menuShortcuts_workInVernelsWindows_butARecordingTakesThem() {
        launchToTheShortcutStep();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(tabTo(keyCaps), whereWeAre());
        QVERIFY(press(QStringLiteral("space")));
        QVERIFY2(AtspiTree::waitFor([this] { return !m_keyboard.isAltTGrabbed(); }, longWait),
                 whereWeAre());

        QVERIFY(press(QStringLiteral("ctrl+q")));
        QVERIFY2(
            AtspiTree::waitFor(
                [this] {
                    return isShowing(
                        QStringLiteral("label"),
                        QStringLiteral("Ce raccourci est utilisé par les commandes des apps."));
                },
                longWait),
            vernelOutput());
        QVERIFY(press(QStringLiteral("space")));
        QVERIFY2(AtspiTree::waitFor([this] { return !m_keyboard.isAltTGrabbed(); }, longWait),
                 whereWeAre());
        QVERIFY(press(QStringLiteral("ctrl+comma")));
        QVERIFY(AtspiTree::waitFor([this] { return m_keyboard.isAltTGrabbed(); }, longWait));
        QVERIFY(!m_tree->window(settingsTitle));
        QVERIFY2(m_vernel.isRunning(), vernelOutput());

        QVERIFY(press(QStringLiteral("ctrl+comma")));
        QVERIFY2(AtspiTree::waitFor(
                     [this] {
                         const AtspiElement settings = m_tree->window(settingsTitle);
                         return settings && settings.hasState(QStringLiteral("active"));
                     },
                     longWait),
                 vernelOutput());
        QVERIFY(press(QStringLiteral("ctrl+q")));
        QVERIFY2(TargetApplication::waitFor([this] { return !m_vernel.isRunning(); }, longWait),
                 vernelOutput());
        QCOMPARE(m_vernel.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_OnboardingEndToEnd)
#include "tst_OnboardingEndToEnd.moc"
