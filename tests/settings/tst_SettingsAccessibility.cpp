/*
 * Starts the settings preview program as a child process and reads its window from outside, as an
 * assistive technology would, through the AT-SPI tree of that process. Each test makes its own
 * Preview, calls start() first and only then uses tree(). Names collected from the tree are
 * filtered to the section headers and compared with a fixed list, before and after another mode is
 * chosen. A second test collects the focusable elements and checks that they carry names. The bus
 * connection is made once, before the tests run.
 */
#include "AtspiTree.h"
#include "ReadingOrder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>

namespace {

// The path is appended as it stands, so it must begin with a slash.
QString binary(const QString& path) {
    return qEnvironmentVariable("VERNEL_BINARY_DIR") + path;
}

// A control passes with a name of its own or with at least one label related to it.
bool isNamed(const AtspiElement& control) {
    return !control.name().isEmpty() || !control.labels().isEmpty();
}

// The section headers among the names a screen reader reads.
QStringList headers(const QStringList& names) {
    // The order of this list has no effect on the result: matches keep the order and the repeats
    // of `names`, so a header read twice shows up twice.
    static const QStringList all{
        "Traduction",        "Modes",        "Instructions communes", "Instructions du mode",
        "Raccourci clavier", "DeepL",        "Barre des tâches",      "Ouverture de session",
        "Mises à jour",      "Autorisations"};
    QStringList found;
    for (const QString& name : names)
        if (all.contains(name))
            found << name;
    return found;
}

// The Settings window over stand-ins in another process, until this goes away.
class Preview {
public:
    Preview() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child would otherwise inherit a platform plugin chosen for the test run, such as
        // offscreen.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Makes Qt publish its accessibility tree even when no screen reader is running.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~Preview() {
        // End of file on its standard input is the child's cue to quit; it gets five seconds
        // before being killed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    // Once the window shows on the bus.
    bool start() {
        m_process.start(binary(QStringLiteral("/tests/settings/settings_preview")), {});
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(10000) ||
            !m_process.readLine().contains("ready"))
            return false;
        m_tree = AtspiTree::ofProcess(m_process.processId());
        // Finding the process on the bus is not enough: the window can appear later, so it is
        // polled for up to ten seconds. The lambda dereferences m_tree, hence the test before it.
        return m_tree &&
               AtspiTree::waitFor(
                   [this] { return bool(m_tree->window(QStringLiteral("Réglages"))); }, 10000);
    }
    // Valid only after start() has returned true, since m_tree is empty until then.
    const AtspiTree& tree() const { return *m_tree; }

private:
    QProcess m_process;
    std::optional<AtspiTree> m_tree;
};

} // namespace

// What a screen reader reads of the Settings window, over the real accessibility bus.
class tst_SettingsAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AtspiTree::connect()); }

    // Rows added after the window was built, and the edited mode's section built anew, are read
    // where they show.
    void readingOrder_isTheScreensOrder() {
        Preview preview;
        QVERIFY(preview.start());
        const AtspiTree& tree = preview.tree();
        const QStringList sections{
            "Traduction",        "Modes",        "Instructions communes", "Instructions du mode",
            "Raccourci clavier", "DeepL",        "Barre des tâches",      "Ouverture de session",
            "Mises à jour",      "Autorisations"};
        QStringList names = readNames(tree);
        const QString all = names.join(QStringLiteral(" | "));
        QCOMPARE(headers(names), sections);
        QVERIFY2(comesInOrder(names, {"Modes", "Nom du mode 1", "Nom du mode 2", "Ajouter un mode",
                                      "Instructions communes", "Instruction commune 1",
                                      "Ajouter une instruction", "Instructions du mode"}),
                 qPrintable(all));

        const AtspiElement picker = tree.find(QStringLiteral("combo box"), QStringLiteral("Mode"));
        QVERIFY(picker);
        // The combo box is named by its current item, so this is the name of the edited mode.
        const QString edited = picker.name();
        QString other;
        for (const AtspiElement& list : picker.children())
            for (const AtspiElement& item : list.children())
                if (other.isEmpty() && item.name() != edited)
                    other = item.name();
        QVERIFY(picker.chooseItem(other));
        // The picker is looked up again at each poll, because choosing a mode rebuilds the section
        // that holds it.
        QVERIFY(AtspiTree::waitFor(
            [&] {
                return tree.find(QStringLiteral("combo box"), QStringLiteral("Mode")).name() ==
                       other;
            },
            5000));
        names = readNames(tree);
        QCOMPARE(headers(names), sections);
    }

    void everyControl_isNamedOnTheAccessibilityBus() {
        Preview preview;
        QVERIFY(preview.start());
        const AtspiTree* tree = &preview.tree();
        const QList<AtspiElement> controls = tree->focusable();
        const auto find = [&](const QString& role, const QString& name) {
            return std::any_of(controls.cbegin(), controls.cend(),
                               [&](const AtspiElement& control) {
                                   return control.role() == role && control.isCalled(name);
                               });
        };

        // Without a minimum count, the loop below would pass on an empty list.
        QVERIFY(controls.size() >= 12);
        for (const AtspiElement& control : controls)
            QVERIFY2(isNamed(control), qPrintable(control.role()));

        const QString combo = QStringLiteral("combo box");
        QVERIFY(find(combo, QStringLiteral("Langue source")));
        QVERIFY(find(combo, QStringLiteral("Langue cible")));
        QVERIFY(find(combo, QStringLiteral("Mode")));
        QVERIFY(find(QStringLiteral("text"), QStringLiteral("Nom du mode 1")));
        QVERIFY(find(QStringLiteral("text"), QStringLiteral("Instruction commune 1")));
        QVERIFY(find(QStringLiteral("push button"), QStringLiteral("Ajouter un mode")));
        QVERIFY(find(QStringLiteral("push button"), QStringLiteral("Supprimer le mode Message")));
        QVERIFY(find(QStringLiteral("push button"),
                     QStringLiteral("Supprimer l'instruction commune 1")));
    }
};

// A QCoreApplication is enough here, as the window lives in the child process.
QTEST_GUILESS_MAIN(tst_SettingsAccessibility)
#include "tst_SettingsAccessibility.moc"
