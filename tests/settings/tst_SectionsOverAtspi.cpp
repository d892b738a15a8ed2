// The sections as a screen reader meets them: another process, the sections shown over stand-ins,
// read over the AT-SPI bus while the real keyboard walks them with Tab.

#include "APIKeySetup.h"
#include "AtspiTree.h"
#include "FakeKeyboardLayout.h"
#include "KeyCombination.h"
#include "ReadingOrder.h"
#include "ShortcutRejection.h"

#include <QProcess>
#include <QTest>

namespace {

// Waits for xdotool to end. The key goes to whichever window has the keyboard focus, so the
// sections must be in front. A tool that is missing or crashes gives a negative code, hence false.
bool pressTab() {
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("key"), QStringLiteral("Tab")}) == 0;
}

QString focusedName(const AtspiTree& tree) {
    return tree.focused().name();
}

// The sections program in one of its states, on screen until this goes away, and its
// application on the accessibility bus once it has a focused control.
class Served {
public:
    // Launches nothing yet: start() must have returned true before tree() is used.
    explicit Served(const QString& state)
        : m_state(state) {}
    // Waits for the end after the kill, so that the program's window is gone before the next test
    // starts its own and needs the keyboard focus.
    ~Served() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Succeeds once the program runs, its application is found on the bus and a control with a
    // name has the focus. That last sign means Tab has a place to start from. The three steps have
    // their own limits, so false may come after several seconds.
    bool start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A platform chosen for the test run, such as offscreen, would be inherited and leave the
        // program without a real window for the keyboard to reach.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(environment);
        // Errors go to the test's own output, while standard output stays readable through
        // nextLine().
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The directory comes from the environment. If it is unset the path begins at /tests, the
        // program is not found and waitForStarted() fails.
        m_process.start(QString::fromLocal8Bit(qgetenv("VERNEL_BINARY_DIR")) +
                            QStringLiteral("/tests/settings/settings_sections_screenshot"),
                        {QStringLiteral("--serve"), QStringLiteral("--state=") + m_state});
        if (!m_process.waitForStarted(5000))
            return false;
        // Looked up by process id, so another application on the bus cannot be taken for this one.
        m_tree = AtspiTree::ofProcess(m_process.processId());
        return m_tree &&
               AtspiTree::waitFor([this] { return !focusedName(*m_tree).isEmpty(); }, 10000);
    }
    // Valid after a successful start(); before that the optional may be empty and must not be
    // dereferenced.
    const AtspiTree& tree() const { return *m_tree; }
    // The next line the program writes, without its end; empty when none comes in time.
    QString nextLine(int timeoutMs = 5000) {
        // Looks at the buffer first: waitForReadyRead() waits for new data, and would time out on
        // a line that has already arrived.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(timeoutMs))
            return {};
        // Output may come in pieces, for instance "showsDockIcon=" and then "false" with its line
        // end, so it waits until a whole line is there. The limit applies to each wait, not to the
        // total.
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(timeoutMs))
                return {};
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QString m_state;
    QProcess m_process;
    // Empty until start() finds the application.
    std::optional<AtspiTree> m_tree;
};

} // namespace

class tst_SectionsOverAtspi : public QObject {
    Q_OBJECT

private slots:
    // When this fails QTest runs none of the tests, since without the bus there is nothing to
    // read.
    void initTestCase() { QVERIFY(AtspiTree::connect()); }

    // One list serves two checks: the order in which the tree gives the controls, and the order in
    // which Tab reaches them.
    void everyControl_isNamedAndReachedWithTab_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("tabOrder");

        const QString recorder = QStringLiteral("Raccourci de Traduire et remplacer la sélection");
        const QString link = QStringLiteral("Gérer vos clés sur www.deepl.com");
        const QString taskbar = QStringLiteral("Afficher Vernel dans la barre des tâches");
        const QString login = QStringLiteral("Ouvrir Vernel à l'ouverture de session");
        const QString updates = QStringLiteral("Rechercher automatiquement les mises à jour");
        const QString systemSettings = QStringLiteral("Ouvrir les paramètres du système…");
        QTest::newRow("a stored key, everything allowed")
            << QStringLiteral("ready")
            << QStringList{recorder, QStringLiteral("Supprimer la clé…"), link, taskbar, login,
                           updates};
        // The system settings button is listed twice, once after the login switch and once at the
        // end. The two are not neighbours, which the walk relies on to notice that the focus has
        // moved.
        const QStringList attention{recorder,
                                    QStringLiteral("Rétablir Alt+T"),
                                    QStringLiteral("Clé API"),
                                    QStringLiteral("Enregistrer"),
                                    link,
                                    taskbar,
                                    login,
                                    systemSettings,
                                    updates,
                                    QStringLiteral("Autoriser…"),
                                    systemSettings};
        QTest::newRow("no key, things to ask for") << QStringLiteral("attention") << attention;
    }

    void everyControl_isNamedAndReachedWithTab() {
        QFETCH(QString, state);
        QFETCH(QStringList, tabOrder);

        Served sections(state);
        QVERIFY(sections.start());
        const AtspiTree& tree = sections.tree();

        QStringList names;
        for (const AtspiElement& control : tree.showingControls()) {
            // A nameless control is reported by its role, the one thing left to recognise it by.
            QVERIFY2(!control.name().isEmpty(), qPrintable(control.role()));
            names << control.name();
        }
        QCOMPARE(names, tabOrder);

        // From the first control, Tab goes through every one of them in order, and back round.
        QStringList walked{focusedName(tree)};
        // Six controls take six presses and leave seven names: the first six must match tabOrder,
        // and the seventh must be the first control again.
        for (int i = 0; i < tabOrder.size(); ++i) {
            const QString before = walked.last();
            QVERIFY(pressTab());
            // The key reaches the other process some time after xdotool returns, so the walk waits
            // for the focused name to change. Two neighbours with the same name would time out
            // here.
            QVERIFY(AtspiTree::waitFor([&] { return focusedName(tree) != before; }, 5000));
            walked << focusedName(tree);
        }
        QCOMPARE(walked.mid(0, tabOrder.size()), tabOrder);
        QCOMPARE(walked.last(), tabOrder.first());
    }

    // A screen reader's Toggle does what a click does, and the mark shows what was done.
    void switches_actWhenAnAssistiveTechnologyFlipsThem_data() {
        // The first column is the switch's name on the bus, the second the word the program prints
        // before "=true" or "=false" when the setting changes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("setting");
        QTest::newRow("taskbar") << QStringLiteral("Afficher Vernel dans la barre des tâches")
                                 << QStringLiteral("showsDockIcon");
        QTest::newRow("launch at login") << QStringLiteral("Ouvrir Vernel à l'ouverture de session")
                                         << QStringLiteral("launchAtLogin");
        QTest::newRow("updates") << QStringLiteral("Rechercher automatiquement les mises à jour")
                                 << QStringLiteral("automaticUpdates");
    }

    void switches_actWhenAnAssistiveTechnologyFlipsThem() {
        QFETCH(QString, name);
        QFETCH(QString, setting);
        Served sections(QStringLiteral("ready"));
        QVERIFY(sections.start());
        const AtspiElement toggle = sections.tree().find(QStringLiteral("check box"), name);
        QVERIFY(toggle);
        // The loop starts by switching off, so the switch has to be on in this state.
        QVERIFY(toggle.hasState(QStringLiteral("checked")));

        for (const bool on : {false, true}) {
            QVERIFY(toggle.doAction(QStringLiteral("Toggle")));
            // Takes one line per flip. If switching off wrote its line twice, the second round
            // would read "=false" where "=true" is expected.
            QCOMPARE(sections.nextLine(), setting + (on ? "=true" : "=false"));
            // The printed line and the state on the bus travel separately, so the mark may lag
            // behind the line just read.
            QVERIFY(AtspiTree::waitFor(
                [&] { return toggle.hasState(QStringLiteral("checked")) == on; }, 5000));
        }
    }

    void recorderAndGauge_tellTheirValues() {
        Served sections(QStringLiteral("ready"));
        QVERIFY(sections.start());
        const AtspiTree& tree = sections.tree();

        // The expected words are composed here with a fixed layout in which key 17 gives "t", so
        // they don't depend on the keyboard of the machine running the test.
        const FakeKeyboardLayout layout({{17, QStringLiteral("t")}});
        const AtspiElement recorder =
            tree.find(QStringLiteral("push button"),
                      QStringLiteral("Raccourci de Traduire et remplacer la sélection"));
        QVERIFY(recorder);
        QCOMPARE(recorder.description(),
                 KeyCombination::defaultShortcut().spokenDescription(layout) +
                     QStringLiteral(". Activez pour enregistrer un nouveau raccourci"));

        const AtspiElement gauge =
            tree.find(QStringLiteral("progress bar"), QStringLiteral("Utilisation du quota DeepL"));
        QVERIFY(gauge);
        // Compared as it stands, with narrow no-break spaces inside the figures; the reading order
        // test turns them into plain spaces first.
        QCOMPARE(gauge.description(),
                 QStringLiteral("450\u202F000 caractères traduits sur 500\u202F000"));
    }

    // The order of the screen, which is also where decoration has no place.
    void readingOrder_isTheScreensOrder_data() {
        // A row lists one stretch of the screen, not all of it: the first two rows read the same
        // state and look at different parts.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("the usage, then the key's deletion")
            << QStringLiteral("ready")
            << QStringList{"État",
                           "Clé enregistrée",
                           "Utilisation ce mois-ci",
                           "90 %",
                           "Utilisation du quota DeepL",
                           "450 000 caractères traduits sur 500 000 ce mois-ci.",
                           "Supprimer la clé…"};
        // The same word is expected twice, once after each permission, so the position of a name
        // counts and not just its presence.
        QTest::newRow("granted: the words alone")
            << QStringLiteral("ready")
            << QStringList{
                   "Autorisations", "Accessibilité",
                   "Autorisée",     "Notifications",
                   "Autorisée",     "Les notifications signalent les traductions qui échouent."};
        QTest::newRow("a refused key: the refusal, the note, the link")
            << QStringLiteral("attention")
            << QStringList{"Clé API", APIKeySetup::refusedKeyMessage(),
                           "La clé est conservée dans le trousseau de clés de votre session.",
                           "Gérer vos clés sur www.deepl.com"};
    }

    void readingOrder_isTheScreensOrder() {
        QFETCH(QString, state);
        QFETCH(QStringList, order);
        Served sections(state);
        QVERIFY(sections.start());
        // Taken as a copy, because the names are altered below before they are compared.
        QStringList names = readNames(sections.tree());
        // Figures are grouped with no-break spaces.
        for (QString& name : names)
            name.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar::Nbsp, QLatin1Char(' '));
        // On failure the whole list is printed, since a bare false would not tell which name was
        // missing or out of place.
        QVERIFY2(comesInOrder(names, order), qPrintable(names.join(QStringLiteral(" | "))));
        QVERIFY2(!names.contains(QStringLiteral("(image)")),
                 qPrintable(names.join(QStringLiteral(" | "))));
    }

    void refusal_isANotificationOnScreen() {
        Served sections(QStringLiteral("refused"));
        QVERIFY(sections.start());
        // The text comes from the program's own code, so rewording the refusal does not break the
        // test, but the notice must carry exactly that text as its name.
        const QString message = ShortcutRejection::registrationFailed().message();
        const AtspiElement notice = sections.tree().find(QStringLiteral("notification"), message);
        QVERIFY(notice);
        // An element can be in the tree without being on screen, so finding it is not enough.
        QVERIFY(notice.hasState(QStringLiteral("showing")));
    }
};

QTEST_MAIN(tst_SectionsOverAtspi)
#include "tst_SectionsOverAtspi.moc"
