#include "AtspiTree.h"
#include "FakeDeepLServer.h"
#include "LanguageCatalog.h"
#include "SystemTray.h"
#include "TargetApplication.h"
#include "VernelProcess.h"
#include "XTestKeyboard.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

const QString apiKey = QStringLiteral("e2e-settings-0123456789:fx");
const QString settingsTitle = QStringLiteral("Réglages");
const QString recorderName = QStringLiteral("Raccourci de Traduire et remplacer la sélection");
const QByteArray translation = "Guten Tag, Welt";

bool isLanguagesRequest(const FakeDeepLServer::Request& request) {
    return request.target.contains("/v3/languages");
}

} // namespace

// The built vernel executable in the headless session, beside a real XEmbed tray, with its key in
// the Secret Service and the fake DeepL server in this process: a second launch opens the
// Settings window in front, a screen reader reads it over the AT-SPI bus, and a choice made
// there lands in the settings file.
class tst_SettingsEndToEnd : public QObject {
    Q_OBJECT

    FakeDeepLServer m_server;
    XTestKeyboard m_keyboard;
    SystemTray m_tray;
    VernelProcess m_vernel;
    std::optional<AtspiTree> m_tree;

    QByteArray vernelOutput() { return "vernel said:\n" + m_vernel.output(); }

    AtspiElement settingsWindow() const { return m_tree->window(settingsTitle); }

private slots:
    void initTestCase() {
        QVERIFY(m_keyboard.isUsable());
        QVERIFY2(!m_keyboard.isAltTGrabbed(), "Alt+T is already taken in this session");
        QVERIFY(AtspiTree::connect());
        QVERIFY(VernelProcess::storeAPIKey(apiKey));
        QVERIFY(VernelProcess::writeDefaults(
            {{QStringLiteral("translation.sourceLanguage"), QStringLiteral("fr")},
             {QStringLiteral("translation.targetLanguage"), QStringLiteral("de")}}));
        // No list fetched from DeepL yet (an earlier test of the session may have left one):
        // the language section asks for it when it shows.
        QFile::remove(LanguageCatalog::defaultCacheFilePath());
        m_server.setAcceptedKey(apiKey);
        m_server.setUsage(125000, 500000);
        m_server.setTranslation(translation, "FR");

        QVERIFY(m_tray.start());
        // Vernel names the languages in the user's language (Qt and ICU read it from the
        // environment, without a C library locale of that name).
        qputenv("LANG", "fr_FR.UTF-8");
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        QVERIFY(m_vernel.start(m_server.baseURL()));
        QVERIFY2(TargetApplication::waitFor([] { return VernelProcess::isNameOwned(); }, 10000),
                 vernelOutput());
        QVERIFY2(TargetApplication::waitFor(
                     [this] { return m_tray.holdsIconOf(m_vernel.processId()); }, 10000),
                 vernelOutput());
        m_tree = AtspiTree::ofProcess(m_vernel.processId());
        QVERIFY2(m_tree, vernelOutput());
    }

    void cleanupTestCase() {
        m_vernel.stop();
        m_tray.stop();
    }

    // Qt's tray icon is a shown top-level widget of its own: it must not pass for a window that
    // makes a second launch open nothing.
    void secondLaunch_withTheTrayIconShown_opensSettingsInFront() {
        QVERIFY(m_tray.holdsIconOf(m_vernel.processId()));
        QVERIFY(!settingsWindow());

        VernelProcess second;
        QVERIFY(second.start(m_server.baseURL()));
        QVERIFY2(TargetApplication::waitFor([&] { return !second.isRunning(); }, 10000),
                 second.output());
        QCOMPARE(second.exitCode(), 0);

        QVERIFY2(AtspiTree::waitFor(
                     [this] {
                         const AtspiElement window = settingsWindow();
                         return window && window.hasState(QStringLiteral("active"));
                     },
                     10000),
                 vernelOutput());
        QCOMPARE(TargetApplication::frontProcessId(), m_vernel.processId());
        QCOMPARE(settingsWindow().role(), QStringLiteral("frame"));
    }

    void secondLaunch_withSettingsBehindAnotherWindow_bringsItToTheFront() {
        QVERIFY(settingsWindow());
        TargetApplication other;
        QVERIFY(other.startFixture(TargetApplication::Kind::qt));
        QCOMPARE(TargetApplication::frontProcessId(), other.processId());

        VernelProcess second;
        QVERIFY(second.start(m_server.baseURL()));
        QVERIFY2(TargetApplication::waitFor([&] { return !second.isRunning(); }, 10000),
                 second.output());
        QCOMPARE(second.exitCode(), 0);

        QVERIFY2(TargetApplication::waitFor(
                     [this] { return TargetApplication::frontProcessId() == m_vernel.processId(); },
                     10000),
                 vernelOutput());
        QVERIFY(settingsWindow().hasState(QStringLiteral("active")));
    }

    void screenReader_readsTheSectionHeadersInOrder() {
        QVERIFY(settingsWindow());
        const QStringList headers{
            QStringLiteral("Traduction"),
            QStringLiteral("Modes"),
            QStringLiteral("Instructions communes"),
            QStringLiteral("Instructions du mode"),
            QStringLiteral("Raccourci clavier"),
            QStringLiteral("DeepL"),
            QStringLiteral("Barre des tâches"),
            QStringLiteral("Ouverture de session"),
            QStringLiteral("Mises à jour"),
            QStringLiteral("Autorisations"),
        };
        QStringList read;
        for (const AtspiElement& label : m_tree->findAll(QStringLiteral("label")))
            if (headers.contains(label.name()) && label.hasState(QStringLiteral("showing")))
                read << label.name();
        read.removeDuplicates();
        QCOMPARE(read, headers);
    }

    void screenReader_readsEveryControlByName() {
        QVERIFY(settingsWindow());
        const QList<AtspiElement> controls = m_tree->showingControls();
        QVERIFY(controls.size() >= 12);
        for (const AtspiElement& control : controls)
            QVERIFY2(!control.name().isEmpty() || !control.labels().isEmpty(),
                     qPrintable(control.role()));
    }

    void screenReader_readsWhatAControlIsAndHolds_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("name");
        // What a screen reader says before the name: the label beside the control.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");

        // A combo box is named after its choice and labelled by its row's title.
        QTest::newRow("source language") << "combo box"
                                         << "Français"
                                         << "Langue source"
                                         << "";
        QTest::newRow("target language") << "combo box"
                                         << "Allemand"
                                         << "Langue cible"
                                         << "";
        QTest::newRow("key state") << "label"
                                   << "Clé enregistrée"
                                   << "État"
                                   << "";
        QTest::newRow("shortcut recorder")
            << "push button"
            << "Raccourci de Traduire et remplacer la sélection"
            << ""
            << "Alt T. Activez pour enregistrer un nouveau raccourci";
        QTest::newRow("usage gauge")
            << "progress bar"
            << "Utilisation du quota DeepL"
            << "" << QStringLiteral("125\u202F000 caractères traduits sur 500\u202F000");
        QTest::newRow("taskbar switch") << "check box"
                                        << "Afficher Vernel dans la barre des tâches"
                                        << ""
                                        << "";
    }

    void screenReader_readsWhatAControlIsAndHolds() {
        QFETCH(QString, role);
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, description);
        QVERIFY(settingsWindow());

        AtspiElement control;
        // The usage comes from DeepL after the window opens.
        AtspiTree::waitFor(
            [&] {
                return bool(control = m_tree->find(role, name)) &&
                       control.description() == description;
            },
            5000);
        QVERIFY2(control, qPrintable(name));
        QVERIFY(control.hasState(QStringLiteral("showing")));
        QCOMPARE(control.name(), name);
        if (!label.isEmpty())
            QCOMPARE(control.labels(), QStringList{label});
        QCOMPARE(control.description(), description);
    }

    void usageGauge_tellsItsValue() {
        const AtspiElement gauge = m_tree->find(QStringLiteral("progress bar"),
                                                QStringLiteral("Utilisation du quota DeepL"));
        QVERIFY(gauge);
        QVERIFY(gauge.value() && gauge.maximumValue() && *gauge.maximumValue() > 0);
        QCOMPARE(*gauge.value() / *gauge.maximumValue(), 0.25);
    }

    // The catalog asked DeepL for its list when the section showed, and had it.
    void languageList_cameFromDeepL() {
        const auto& requests = m_server.requests();
        QVERIFY(std::any_of(requests.cbegin(), requests.cend(), isLanguagesRequest));
        const AtspiElement footer = m_tree->find(
            QStringLiteral("label"), QStringLiteral("Impossible de mettre à jour la liste des "
                                                    "langues. La dernière liste connue est "
                                                    "utilisée."));
        QVERIFY(!footer || !footer.hasState(QStringLiteral("showing")));
    }

    void targetLanguage_chosenOverAtspi_isSaved() {
        const AtspiElement target =
            m_tree->find(QStringLiteral("combo box"), QStringLiteral("Langue cible"));
        QVERIFY(target);

        QVERIFY(target.chooseItem(QStringLiteral("Italien")));

        QVERIFY(AtspiTree::waitFor([&] { return target.name() == QStringLiteral("Italien"); }));
        const auto stored = [] {
            return VernelProcess::readDefaults()
                .value(QStringLiteral("translation.targetLanguage"))
                .toString();
        };
        AtspiTree::waitFor([&] { return stored() == QStringLiteral("it"); });
        QCOMPARE(stored(), QStringLiteral("it"));
        QVERIFY2(m_vernel.isRunning(), vernelOutput());
    }

    // A screen reader or voice control presses the recorder while another application is in
    // front: no key could reach the recorder there, so no recording runs, and Alt+T goes on
    // translating in that application.
    void recorderPressed_whileAnotherApplicationIsInFront_leavesAltTWorking() {
        QVERIFY(settingsWindow());
        TargetApplication app;
        QVERIFY(app.startFixture(TargetApplication::Kind::qt));
        QVERIFY(app.setText(QStringLiteral("entry"), QStringLiteral("Bonjour le monde")));
        QVERIFY(app.select(QStringLiteral("entry"), 0, 16));
        QVERIFY(AtspiTree::waitFor(
            [this] { return !settingsWindow().hasState(QStringLiteral("active")); }));
        const AtspiElement recorder = m_tree->find(QStringLiteral("push button"), recorderName);
        QVERIFY(recorder);

        QVERIFY(recorder.press());

        QVERIFY2(recorder.description().startsWith(QStringLiteral("Alt T.")),
                 qPrintable(recorder.description()));
        QVERIFY(m_keyboard.isAltTGrabbed());
        m_keyboard.pressAltT();
        QVERIFY2(app.waitForText(QStringLiteral("entry"), QString::fromUtf8(translation)),
                 vernelOutput());
    }
};

QTEST_GUILESS_MAIN(tst_SettingsEndToEnd)
#include "tst_SettingsEndToEnd.moc"
