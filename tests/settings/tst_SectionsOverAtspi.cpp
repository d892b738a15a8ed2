// The sections as a screen reader meets them: another process, the sections shown over stand-ins,
// read over the AT-SPI bus while the real keyboard walks them with Tab.

#include "FakeKeyboardLayout.h"
#include "KeyCombination.h"
#include "ShortcutRejection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

// libatspi's headers use `signals` as a name.
#undef signals
#include <atspi/atspi.h>

namespace {

// One element as read over the bus.
struct Element {
    QString name;
    QString description;
    AtspiRole role = ATSPI_ROLE_INVALID;
    bool focused = false;
    bool showing = false;
};

QString taken(gchar* text) {
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

bool isControl(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_LINK:
        return true;
    default:
        return false;
    }
}

// The controls that are on screen and take focus, in tree order.
void collectControls(AtspiAccessible* object, QList<Element>& controls, int depth = 0) {
    if (depth > 40)
        return;
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    const bool focusable = atspi_state_set_contains(states, ATSPI_STATE_FOCUSABLE);
    const bool enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
    const bool focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    g_object_unref(states);
    if (!showing)
        return;
    const AtspiRole role = atspi_accessible_get_role(object, nullptr);
    if (focusable && enabled && isControl(role))
        controls << Element{taken(atspi_accessible_get_name(object, nullptr)),
                            taken(atspi_accessible_get_description(object, nullptr)), role, focused,
                            showing};
    const int count = atspi_accessible_get_child_count(object, nullptr);
    for (int i = 0; i < count; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr)) {
            collectControls(child, controls, depth + 1);
            g_object_unref(child);
        }
    }
}

// Finds the first element with this role and name, anywhere under `object`.
std::optional<Element> find(AtspiAccessible* object, AtspiRole role, const QString& name,
                            int depth = 0) {
    if (depth > 40)
        return std::nullopt;
    if (atspi_accessible_get_role(object, nullptr) == role) {
        const QString found = taken(atspi_accessible_get_name(object, nullptr));
        if (found == name) {
            AtspiStateSet* states = atspi_accessible_get_state_set(object);
            const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
            g_object_unref(states);
            return Element{found, taken(atspi_accessible_get_description(object, nullptr)), role,
                           false, showing};
        }
    }
    const int count = atspi_accessible_get_child_count(object, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
        if (!child)
            continue;
        auto result = find(child, role, name, depth + 1);
        g_object_unref(child);
        if (result)
            return result;
    }
    return std::nullopt;
}

// The accessible application of process `pid`, or null; the caller unrefs it.
AtspiAccessible* applicationOf(qint64 pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && !found; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!application)
            continue;
        if (atspi_accessible_get_process_id(application, nullptr) == guint(pid))
            found = application;
        else
            g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}

bool enableAccessibility() {
    QDBusMessage set = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(true));
    return QDBusConnection::sessionBus().call(set, QDBus::Block, 5000).type() ==
           QDBusMessage::ReplyMessage;
}

bool pressTab() {
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("key"), QStringLiteral("Tab")}) == 0;
}

template<typename Condition> bool waitFor(Condition condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QString focusedName(AtspiAccessible* application) {
    QList<Element> controls;
    collectControls(application, controls);
    for (const Element& control : controls)
        if (control.focused)
            return control.name;
    return {};
}

// The sections program in one of its states, on screen until this goes away, and its
// application on the accessibility bus once it has a focused control.
class Served {
public:
    explicit Served(const QString& state)
        : m_state(state) {}
    ~Served() {
        if (m_application)
            g_object_unref(m_application);
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromLocal8Bit(qgetenv("VERNEL_BINARY_DIR")) +
                            QStringLiteral("/tests/settings/settings_sections_screenshot"),
                        {QStringLiteral("--serve"), QStringLiteral("--state=") + m_state});
        if (!m_process.waitForStarted(5000))
            return false;
        return waitFor([this] { return (m_application = applicationOf(m_process.processId())); },
                       10000) &&
               waitFor([this] { return !focusedName(m_application).isEmpty(); }, 10000);
    }
    AtspiAccessible* application() const { return m_application; }

private:
    QString m_state;
    QProcess m_process;
    AtspiAccessible* m_application = nullptr;
};

} // namespace

class tst_SectionsOverAtspi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(enableAccessibility());
        QCOMPARE(atspi_init(), 0);
    }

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
        AtspiAccessible* application = sections.application();

        QList<Element> controls;
        collectControls(application, controls);
        QStringList names;
        for (const Element& control : controls) {
            QVERIFY2(!control.name.isEmpty(), qPrintable(QString::number(control.role)));
            names << control.name;
        }
        QCOMPARE(names, tabOrder);

        // From the first control, Tab goes through every one of them in order, and back round.
        QStringList walked{focusedName(application)};
        for (int i = 0; i < tabOrder.size(); ++i) {
            const QString before = walked.last();
            QVERIFY(pressTab());
            QVERIFY(waitFor([&] { return focusedName(application) != before; }, 5000));
            walked << focusedName(application);
        }
        QCOMPARE(walked.mid(0, tabOrder.size()), tabOrder);
        QCOMPARE(walked.last(), tabOrder.first());
    }

    void recorderAndGauge_tellTheirValues() {
        Served sections(QStringLiteral("ready"));
        QVERIFY(sections.start());
        AtspiAccessible* application = sections.application();

        const FakeKeyboardLayout layout({{17, QStringLiteral("t")}});
        const auto recorder =
            find(application, ATSPI_ROLE_PUSH_BUTTON,
                 QStringLiteral("Raccourci de Traduire et remplacer la sélection"));
        QVERIFY(recorder);
        QCOMPARE(recorder->description,
                 KeyCombination::defaultShortcut().spokenDescription(layout) +
                     QStringLiteral(". Activez pour enregistrer un nouveau raccourci"));

        const auto gauge = find(application, ATSPI_ROLE_PROGRESS_BAR,
                                QStringLiteral("Utilisation du quota DeepL"));
        QVERIFY(gauge);
        QCOMPARE(gauge->description,
                 QStringLiteral("450\u202F000 caractères traduits sur 500\u202F000"));
    }

    void refusal_isANotificationOnScreen() {
        Served sections(QStringLiteral("refused"));
        QVERIFY(sections.start());
        const QString message = ShortcutRejection::registrationFailed().message();
        const auto notice = find(sections.application(), ATSPI_ROLE_NOTIFICATION, message);
        QVERIFY(notice);
        QVERIFY(notice->showing);
    }
};

QTEST_MAIN(tst_SectionsOverAtspi)
#include "tst_SectionsOverAtspi.moc"
