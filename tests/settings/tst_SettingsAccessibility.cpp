/*
 * Starts the settings preview as a separate process and reads its controls back over the AT-SPI
 * bus, as a screen reader would. The order matters: the child has to print its ready line, then
 * appear on the bus, then show its window there, before the list of focusable controls is taken.
 * That one list serves both the check that each control has a name or a label and the searches for
 * particular controls. Closing the child's input ends the run.
 */
#include "AtspiTree.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>

namespace {

QString binary(const QString& path) {
    // The path has to begin with a slash, as it is appended to the build directory as it stands.
    return qEnvironmentVariable("VERNEL_BINARY_DIR") + path;
}

bool isNamed(const AtspiElement& control) {
    // A label counts as well as a name, because some controls, combo boxes among them, may be
    // announced through the label related to them.
    return !control.name().isEmpty() || !control.labels().isEmpty();
}

} // namespace

// What a screen reader reads of the Settings window, over the real accessibility bus.
class tst_SettingsAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AtspiTree::connect()); }

    void everyControl_isNamedOnTheAccessibilityBus() {
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Qt on Linux otherwise publishes its accessibility tree only when the desktop says an
        // assistive technology is in use, which is seldom so on a test machine.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        window.setProcessEnvironment(environment);
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        window.start(binary(QStringLiteral("/tests/settings/settings_preview")), {});
        QVERIFY(window.waitForStarted(5000));
        QVERIFY(window.waitForReadyRead(10000));
        // Only the error channel is forwarded, so standard output is still a pipe and the line can
        // be read here.
        QVERIFY(window.readLine().contains("ready"));

        const auto tree = AtspiTree::ofProcess(window.processId());
        QVERIFY(tree);
        // The application can be on the bus before its window is, and a list taken too early would
        // be short or empty.
        QVERIFY(AtspiTree::waitFor([&] { return bool(tree->window(QStringLiteral("Réglages"))); },
                                   10000));
        const QList<AtspiElement> controls = tree->focusable();
        const auto find = [&](const QString& role, const QString& name) {
            return std::any_of(controls.cbegin(), controls.cend(),
                               [&](const AtspiElement& control) {
                                   return control.role() == role && control.isCalled(name);
                               });
        };

        // This keeps the loop below from passing over an empty or half-filled list.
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

        // The child's input comes to its end and it has five seconds to leave by itself before it
        // is killed. If a check above fails, destroying the QProcess ends the child instead.
        window.closeWriteChannel();
        if (!window.waitForFinished(5000))
            window.kill();
    }
};

// This process only reads the bus and shows nothing, so it does without a GUI application.
QTEST_GUILESS_MAIN(tst_SettingsAccessibility)
#include "tst_SettingsAccessibility.moc"
