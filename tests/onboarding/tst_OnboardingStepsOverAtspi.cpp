// The permissions, key and shortcut steps as a screen reader meets them: another process shows
// the assistant over stand-ins, read over the AT-SPI bus while the real keyboard walks it with
// Tab.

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

// A copy of what the bus said about one control. It holds no reference to the accessible object,
// so it stays valid after that object is released, but it does not follow later focus changes.
struct Control {
    QString name;
    QString description;
    AtspiRole role = ATSPI_ROLE_INVALID;
    bool focused = false;
};

// Takes ownership of a string returned by libatspi and frees it with g_free. A call that failed
// returns null, which becomes an empty string.
QString taken(gchar* text) {
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

// Roles that count as a stop for Tab. A control given any other role disappears from the lists
// below, and the comparison with the expected controls then fails.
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

// What is on screen under `object`, in tree order: the controls that take the focus, and the
// names of the images.
void collect(AtspiAccessible* object, QList<Control>& controls, QStringList& images,
             int depth = 0) {
    // Stops the descent at a fixed depth, so a tree that is damaged or loops back on itself cannot
    // recurse without end.
    if (depth > 40)
        return;
    // One call fetches all the states. The four flags are copied out so the set can be released
    // before the early return below.
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    const bool focusable = atspi_state_set_contains(states, ATSPI_STATE_FOCUSABLE);
    const bool enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
    const bool focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    g_object_unref(states);
    // Leaves out the whole subtree, not just this object: nothing under a hidden page is
    // collected.
    if (!showing)
        return;
    const AtspiRole role = atspi_accessible_get_role(object, nullptr);
    // A disabled button is not listed, since Tab passes over it. This is why "Continuer" is absent
    // from the rows where the step cannot be left yet.
    if (focusable && enabled && isControl(role))
        controls << Control{taken(atspi_accessible_get_name(object, nullptr)),
                            taken(atspi_accessible_get_description(object, nullptr)), role,
                            focused};
    // An image without a name is added as an empty string, so a test that expects no images also
    // notices an unnamed one.
    if (role == ATSPI_ROLE_IMAGE)
        images << taken(atspi_accessible_get_name(object, nullptr));
    const int count = atspi_accessible_get_child_count(object, nullptr);
    for (int i = 0; i < count; ++i) {
        // The caller owns each child it gets, so it is released once its subtree has been read. A
        // child that vanished since the count comes back null and is skipped.
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr)) {
            collect(child, controls, images, depth + 1);
            g_object_unref(child);
        }
    }
}

QList<Control> controlsOf(AtspiAccessible* application) {
    QList<Control> controls;
    QStringList images;
    collect(application, controls, images);
    return controls;
}

// The focused control's name, and its description, which tells apart two of the same name.
QString focusedName(AtspiAccessible* application) {
    // The tab keeps the two parts distinct and also makes the result non-empty for a focused
    // control without a name. An empty result therefore means that nothing has the focus.
    for (const Control& control : controlsOf(application))
        if (control.focused)
            return control.name + QLatin1Char('\t') + control.description;
    return {};
}

// Finds the application among those on the bus by its process, since names can repeat. The caller
// owns the reference returned; the others are released on the way. Gives null while the process
// has not registered yet.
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

// Turns on the desktop-wide accessibility flag that toolkits look at before exposing their
// widgets. The call blocks for up to 5 seconds, and anything but a normal reply counts as failure.
bool enableAccessibility() {
    QDBusMessage set = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(true));
    return QDBusConnection::sessionBus().call(set, QDBus::Block, 5000).type() ==
           QDBusMessage::ReplyMessage;
}

// The key goes to whichever window has the keyboard, not to a given process, so the assistant must
// have the focus first. Served::start() waits for that.
bool pressTab() {
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("key"), QStringLiteral("Tab")}) == 0;
}

// Tests the condition before the deadline, so one that already holds succeeds at once. Sleeping
// without an event loop is enough because what is awaited happens in another process.
template<typename Condition> bool waitFor(Condition condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The assistant in one of its states, on screen until this goes away, and its application on the
// accessibility bus once a control has the focus.
class Served {
public:
    explicit Served(const QString& state)
        : m_state(state) {}
    // Waits for the killed process to end, so that its window and its keyboard focus are gone
    // before another state is served.
    ~Served() {
        if (m_application)
            g_object_unref(m_application);
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The test itself may run under a platform set in the environment, such as offscreen. The
        // assistant needs the real display to receive keys, so it must not inherit that setting.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // VERNEL_BINARY_DIR has to name the build directory, since the path of the served program
        // is built from it.
        m_process.start(qEnvironmentVariable("VERNEL_BINARY_DIR") +
                            QStringLiteral("/tests/onboarding/onboarding_steps_preview"),
                        {QStringLiteral("--serve"), QStringLiteral("--state=") + m_state});
        if (!m_process.waitForStarted(5000))
            return false;
        // The first wait asks again until the process is on the bus, and keeps the reference it
        // gets for the destructor. The second runs only if the first succeeded, so it never looks
        // into a null application.
        return waitFor([this] { return (m_application = applicationOf(m_process.processId())); },
                       10000) &&
               waitFor([this] { return !focusedName(m_application).isEmpty(); }, 10000);
    }
    // The reference stays with this object: callers must not release it or keep it beyond the
    // object's life.
    AtspiAccessible* application() const { return m_application; }

private:
    QString m_state;
    QProcess m_process;
    AtspiAccessible* m_application = nullptr;
};

// Whether `walked` is `expected` begun somewhere else: Tab goes round.
bool isRotation(const QStringList& walked, const QStringList& expected) {
    if (walked.size() != expected.size())
        return false;
    // Tries every starting point. With A B C expected and B C A walked, start 0 fails on the first
    // item, while start 1 compares with items 1, 2 and 3 % 3 = 0 and matches. Two empty lists give
    // false.
    for (qsizetype start = 0; start < expected.size(); ++start) {
        bool same = true;
        for (qsizetype i = 0; i < expected.size() && same; ++i)
            same = walked.at(i) == expected.at((start + i) % expected.size());
        if (same)
            return true;
    }
    return false;
}

} // namespace

class tst_OnboardingStepsOverAtspi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The flag comes before anything is served, so the assistant finds accessibility enabled
        // when it starts. atspi_init returns 0 when it has initialised the library.
        QVERIFY(enableAccessibility());
        QCOMPARE(atspi_init(), 0);
    }

    void everyControl_isNamedAndReachedWithTab_data() {
        QTest::addColumn<QString>("state");
        // Name and role ("button", "switch", "field") of every control, in the order of the page,
        // then the bar.
        QTest::addColumn<QStringList>("controls");

        const QString systemSettings = QStringLiteral("Ouvrir les paramètres du système…");
        const QString login = QStringLiteral("Ouverture de session");
        const QString caps = QStringLiteral("Raccourci de Traduire et remplacer la sélection");
        // Both buttons have the same text, and their descriptions tell them apart, which is why
        // the walk below compares name and description together.
        QTest::newRow("permissions, nothing allowed yet")
            << "permissions"
            << QStringList{"Autoriser… button", "Autoriser… button", login + " switch",
                           "Retour button"};
        QTest::newRow("permissions, notifications refused")
            << "permissions-denied"
            << QStringList{systemSettings + " button", login + " switch", "Retour button",
                           "Continuer button"};
        QTest::newRow("permissions, the login item waiting for approval")
            << "permissions-approval"
            << QStringList{"Autoriser… button", login + " switch", systemSettings + " button",
                           "Retour button"};
        QTest::newRow("no key yet")
            << "key"
            << QStringList{"Clé API field", "www.deepl.com button", "Mes clés API button",
                           "Configurer plus tard button", "Retour button"};
        QTest::newRow("a key verified")
            << "key-verified" << QStringList{"Retour button", "Continuer button"};
        QTest::newRow("a custom shortcut") << "shortcut-custom"
                                           << QStringList{caps + " button", "Rétablir Alt+T button",
                                                          "Retour button", "Continuer button"};
    }

    void everyControl_isNamedAndReachedWithTab() {
        QFETCH(QString, state);
        QFETCH(QStringList, controls);
        Served assistant(state);
        QVERIFY(assistant.start());
        AtspiAccessible* application = assistant.application();

        QStringList found;
        QStringList names;
        for (const Control& control : controlsOf(application)) {
            // Roles are reduced to the three words of the table. Whatever is neither a check box
            // nor a password field reads as "button", links included.
            const QString role = control.role == ATSPI_ROLE_CHECK_BOX       ? "switch"
                                 : control.role == ATSPI_ROLE_PASSWORD_TEXT ? "field"
                                                                            : "button";
            found << control.name + QLatin1Char(' ') + role;
            names << control.name + QLatin1Char('\t') + control.description;
        }
        QCOMPARE(found, controls);

        // From the control that has the focus, Tab goes through every one and back round.
        QStringList walked{focusedName(application)};
        // One press per control: four controls give four presses and five entries, the fifth being
        // the first again.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString before = walked.last();
            QVERIFY(pressTab());
            // Waits until the focus has really moved. Read too early, the old control would be
            // recorded twice and the next press would come too soon.
            QVERIFY(waitFor([&] { return focusedName(application) != before; }, 5000));
            walked << focusedName(application);
        }
        QCOMPARE(walked.last(), walked.first());
        // Drops the repeated first entry so the sizes match. The comparison is by rotation because
        // the focus on arrival need not be on the first control of the page.
        walked.removeLast();
        QVERIFY2(isRotation(walked, names), qPrintable(walked.join(QStringLiteral(" | "))));
    }

    // What a screen reader says beyond the names: which card each "Autoriser…" is on, the
    // shortcut the key caps hold, and the numbers of the help cards.
    void descriptions() {
        {
            // Each block ends its assistant before the next begins, so two are never on screen
            // together.
            Served assistant(QStringLiteral("permissions"));
            QVERIFY(assistant.start());
            QStringList descriptions;
            for (const Control& control : controlsOf(assistant.application()))
                if (control.name == QStringLiteral("Autoriser…"))
                    descriptions << control.description;
            QCOMPARE(descriptions, (QStringList{"Accessibilité", "Notifications"}));
        }
        {
            Served assistant(QStringLiteral("shortcut-custom"));
            QVERIFY(assistant.start());
            const QList<Control> controls = controlsOf(assistant.application());
            // The key caps come first in the order of the page, as the "shortcut-custom" row above
            // also expects.
            QCOMPARE(controls.first().description,
                     QStringLiteral("Contrôle Maj F5. Activez pour enregistrer un nouveau "
                                    "raccourci"));
        }
        {
            Served assistant(QStringLiteral("key"));
            QVERIFY(assistant.start());
            QList<Control> controls;
            QStringList images;
            collect(assistant.application(), controls, images);
            QCOMPARE(images, (QStringList{"Étape 1", "Étape 2", "Étape 3"}));
        }
    }

    // "Autorisée" is read without the check mark drawn beside it.
    void grantedMark_isNotRead() {
        // In this state accessibility is granted, so its card shows the mark. The list must be
        // entirely empty: even an image without a name would be announced.
        Served assistant(QStringLiteral("permissions-denied"));
        QVERIFY(assistant.start());
        QList<Control> controls;
        QStringList images;
        collect(assistant.application(), controls, images);
        QCOMPARE(images, QStringList());
    }
};

QTEST_MAIN(tst_OnboardingStepsOverAtspi)
#include "tst_OnboardingStepsOverAtspi.moc"
