#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

QString binary(const QString& path) {
    return qEnvironmentVariable("VERNEL_BINARY_DIR") + path;
}

QString source(const QString& path) {
    return qEnvironmentVariable("VERNEL_SOURCE_DIR") + path;
}

struct Control {
    QString role;
    QString name;
    QStringList labels;
    bool enabled = false;
};

QList<Control> parse(const QByteArray& json) {
    QList<Control> controls;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject object = value.toObject();
        Control control;
        control.role = object.value(QStringLiteral("role")).toString();
        control.name = object.value(QStringLiteral("name")).toString();
        for (const QJsonValue& label : object.value(QStringLiteral("labels")).toArray())
            control.labels << label.toString();
        control.enabled = object.value(QStringLiteral("enabled")).toBool();
        controls.append(control);
    }
    return controls;
}

const Control* find(const QList<Control>& controls, const QString& role, const QString& name) {
    for (const Control& control : controls)
        if (control.role == role && (control.name == name || control.labels.contains(name)))
            return &control;
    return nullptr;
}

} // namespace

// What a screen reader reads of the Settings window, over the real accessibility bus.
class tst_SettingsAccessibility : public QObject {
    Q_OBJECT

private slots:
    void everyControl_isNamedOnTheAccessibilityBus() {
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        window.setProcessEnvironment(environment);
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        window.start(binary(QStringLiteral("/tests/settings/settings_preview")), {});
        QVERIFY(window.waitForStarted(5000));
        QVERIFY(window.waitForReadyRead(10000));
        QVERIFY(window.readLine().contains("ready"));

        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {source(QStringLiteral("/tests/settings/atspi_controls.py")),
                      QString::number(window.processId())});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        const QList<Control> controls = parse(reader.readAllStandardOutput());

        window.closeWriteChannel();
        if (!window.waitForFinished(5000))
            window.kill();

        QVERIFY(controls.size() >= 12);
        for (const Control& control : controls)
            QVERIFY2(!control.name.isEmpty() || !control.labels.isEmpty(),
                     qPrintable(control.role));

        const QString combo = QStringLiteral("combo box");
        QVERIFY(find(controls, combo, QStringLiteral("Langue source")));
        QVERIFY(find(controls, combo, QStringLiteral("Langue cible")));
        QVERIFY(find(controls, combo, QStringLiteral("Mode")));
        QVERIFY(find(controls, QStringLiteral("text"), QStringLiteral("Nom du mode 1")));
        QVERIFY(find(controls, QStringLiteral("text"), QStringLiteral("Instruction commune 1")));
        QVERIFY(find(controls, QStringLiteral("push button"), QStringLiteral("Ajouter un mode")));
        QVERIFY(find(controls, QStringLiteral("push button"),
                     QStringLiteral("Supprimer le mode Message")));
        QVERIFY(find(controls, QStringLiteral("push button"),
                     QStringLiteral("Supprimer l'instruction commune 1")));
    }
};

QTEST_GUILESS_MAIN(tst_SettingsAccessibility)
#include "tst_SettingsAccessibility.moc"
