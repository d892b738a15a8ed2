/*
 * Posts desktop notifications over D-Bus and routes the user's choice of action back to a
 * responder. Bus holds the shared state: the registered categories, the server's unique name and
 * capabilities, and two maps that tie the server's ids to our identifiers. post() fills the maps,
 * incoming signals are checked against them, and they are emptied when another server takes over.
 * registerCategories() has to run before post() for a notification to carry buttons, and a
 * capability query has to succeed before bodies are escaped for a server that reads markup.
 */
#include "FreedesktopNotificationCenter.h"

#include "Identity.h"
#include "Logging.h"
#include "NotificationResponder.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage methodCall(const QString& method) {
    return QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
}

// The body is markup for servers that say so: the French messages must show as written.
QString bodyText(const QString& body, bool serverReadsMarkup) {
    return serverReadsMarkup ? body.toHtmlEscaped() : body;
}

// Gives the unique name that owns the notification service now, or an empty string when there is
// no owner or no answer in time. The connection is taken by value, so the coroutine keeps its own
// handle while it is suspended.
QCoro::Task<QString> currentOwner(QDBusConnection connection) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    call << serviceName;
    const QDBusMessage reply =
        co_await connection.asyncCall(call, FreedesktopNotificationCenter::callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return QString();
    co_return reply.arguments().constFirst().toString();
}

struct Settings {
    QString program;
    QStringList arguments;
};

// The notification settings of the desktops that have a page of their own.
std::optional<Settings> desktopNotificationSettings() {
    // The variable is a colon-separated list: "ubuntu:GNOME" becomes "ubuntu" and "gnome", and the
    // second one matches below.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts);
    const auto on = [&](const char* name) { return desktops.contains(QLatin1String(name)); };
    if (on("gnome") || on("unity") || on("budgie"))
        return Settings{QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}};
    if (on("kde"))
        return Settings{QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}};
    if (on("xfce"))
        return Settings{QStringLiteral("xfce4-notifyd-config"), {}};
    return std::nullopt;
}

} // namespace

// The connection to the notification server and what we know of the notifications we posted.
class FreedesktopNotificationCenter::Bus : public QObject {
    Q_OBJECT

public:
    explicit Bus(QDBusConnection connection)
        : m_connection(std::move(connection))
        , m_watcher(serviceName, m_connection, QDBusServiceWatcher::WatchForOwnerChange) {
        connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &Bus::ownerChanged);
        // From any sender: the sender is checked against the current owner by hand.
        m_connection.connect(QString(), objectPath, interfaceName, QStringLiteral("ActionInvoked"),
                             this, SLOT(actionInvoked(uint, QString, QDBusMessage)));
        m_connection.connect(QString(), objectPath, interfaceName,
                             QStringLiteral("NotificationClosed"), this,
                             SLOT(notificationClosed(uint, uint, QDBusMessage)));
    }

    // What a server id stands for: our identifier, the category handed back with an action, and
    // the server that issued the id.
    struct Posted {
        QString identifier;
        QString category;
        QString server;
    };

    // Declared before m_watcher, whose initializer uses it: members are built in declaration
    // order.
    QDBusConnection m_connection;
    QDBusServiceWatcher m_watcher;
    NotificationResponder* m_responder = nullptr;
    // From a category to its pairs of action identifier and button title.
    QHash<QString, QList<std::pair<QString, QString>>> m_categories;
    // The unique name that answered last; empty while none is known.
    QString m_server;
    // Filled by askCapabilities() and read by post(); empty until a server has answered.
    QStringList m_capabilities;
    QString m_lastFailure;
    QHash<uint, Posted> m_posted;
    // The id to replace or close for one of our identifiers. post(), forget() and adoptServer()
    // change it together with m_posted.
    QHash<QString, uint> m_idByIdentifier;

    // A server we had not heard from numbers its notifications afresh: our ids mean nothing to it.
    void adoptServer(const QString& uniqueName) {
        if (uniqueName == m_server)
            return;
        if (!m_posted.isEmpty())
            qCDebug(lcNotifications) << "Another notification server:" << m_posted.size()
                                     << "notifications of ours forgotten";
        m_server = uniqueName;
        m_posted.clear();
        m_idByIdentifier.clear();
    }

    void forget(uint id) {
        const auto posted = m_posted.take(id);
        // The identifier is dropped only while it still points to this id; if it has moved on from
        // 5 to 6, forget(5) leaves the 6 in place. An unknown id yields an empty entry and removes
        // nothing of ours.
        if (m_idByIdentifier.value(posted.identifier) == id)
            m_idByIdentifier.remove(posted.identifier);
    }

    // Asks the server what it can do; false, with the reason in m_lastFailure, when none answers.
    QCoro::Task<bool> askCapabilities() {
        // Without a connection there is no reply to take an error from, so the reason comes from
        // the connection itself.
        if (!m_connection.isConnected()) {
            m_lastFailure = m_connection.lastError().message();
            co_return false;
        }
        const QDBusMessage reply =
            co_await m_connection.asyncCall(methodCall(QStringLiteral("GetCapabilities")),
                                            FreedesktopNotificationCenter::callTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            m_lastFailure = reply.errorMessage();
            qCDebug(lcNotifications) << "No notification server answers:" << reply.errorName();
            co_return false;
        }
        m_capabilities = reply.arguments().constFirst().toStringList();
        // The reply carries the server's unique name, in the form ":1.42", which is also what its
        // signals carry, so isFromOurServer() can compare the two.
        adoptServer(reply.service());
        co_return true;
    }

    // Whether `message` comes from the server that showed notification `id` of ours.
    bool isFromOurServer(uint id, const QDBusMessage& message) const {
        // An id is a plain number that another server may use as well, so both the sender and the
        // server recorded when posting have to match. An empty m_server matches nothing.
        const auto posted = m_posted.constFind(id);
        return !m_server.isEmpty() && message.service() == m_server &&
               posted != m_posted.constEnd() && posted->server == m_server;
    }

private slots:
    void ownerChanged(const QString&, const QString&, const QString& newOwner) {
        // The new owner is empty when the server leaves the bus. That empties m_server and both
        // maps, so signals are ignored until a server answers again.
        adoptServer(newOwner);
    }

    void actionInvoked(uint id, const QString& key, const QDBusMessage& message) {
        if (!isFromOurServer(id, message)) {
            qCDebug(lcNotifications) << "Action" << key << "on notification" << id << "from"
                                     << message.service() << "ignored";
            return;
        }
        // The entry stays after an action; it is notificationClosed() that drops it.
        const QString category = m_posted.value(id).category;
        if (m_responder)
            m_responder->didReceive(key, category);
    }

    // The reason for closing is not used: expiry and dismissal both just drop the entry. After
    // removeDelivered() the id is already forgotten, so the close signal that follows matches
    // nothing.
    void notificationClosed(uint id, uint, const QDBusMessage& message) {
        if (isFromOurServer(id, message))
            forget(id);
    }
};

FreedesktopNotificationCenter::FreedesktopNotificationCenter()
    : m_bus(std::make_unique<Bus>(QDBusConnection::sessionBus())) {}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(const QString& busAddress)
    : m_bus(std::make_unique<Bus>(
          QDBusConnection::connectToBus(busAddress, QStringLiteral("vernel-notifications")))) {}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter() = default;

void FreedesktopNotificationCenter::registerCategories() {
    // Cleared first, so that calling this again leaves no category from the earlier call.
    m_bus->m_categories.clear();
    for (const auto action : FailureNotification::allActions()) {
        m_bus->m_categories.insert(
            FailureNotification::categoryIdentifier(action),
            {{FailureNotification::textValue(action), FailureNotification::buttonTitle(action)}});
    }
}

void FreedesktopNotificationCenter::setDelegate(NotificationResponder* responder) {
    m_bus->m_responder = responder;
}

QCoro::Task<NotificationCentering::AuthorizationStatus>
FreedesktopNotificationCenter::authorizationStatus() {
    // The server is asked on each call, so the status follows a server that starts or stops while
    // the program runs.
    const bool answered = co_await m_bus->askCapabilities();
    co_return answered ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
}

QCoro::Task<bool> FreedesktopNotificationCenter::requestAuthorization() {
    // Nothing to ask on this desktop: a running server shows what it is sent.
    Bus* bus = m_bus.get();
    const bool answered = co_await bus->askCapabilities();
    if (!answered)
        qCCritical(lcNotifications).noquote()
            << QStringLiteral("Demande d'autorisation des notifications impossible : %1")
                   .arg(bus->m_lastFailure);
    co_return answered;
}

QCoro::Task<> FreedesktopNotificationCenter::post(FailureNotification notification) {
    Bus* bus = m_bus.get();
    QString category;
    QStringList actions;
    // Without an action the category and the action list both stay empty, and the notification
    // shows no button.
    if (notification.action) {
        category = FailureNotification::categoryIdentifier(*notification.action);
        const auto registered = bus->m_categories.value(category);
        // The protocol wants a flat list of alternating keys and labels. A category with one pair
        // therefore gives four strings: the default key and the button's title, then the button's
        // own key and the same title.
        if (!registered.isEmpty())
            actions << NotificationResponder::defaultActionIdentifier()
                    << registered.first().second;
        for (const auto& [identifier, title] : registered)
            actions << identifier << title;
    }
    // Lets the server tie the notification to the application's desktop file.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QString::fromLatin1(Identity::bundleIdentifier)}};

    // Replacing an id of a server that has gone would replace whatever its successor shows
    // under that number: make sure of the owner first.
    uint replacesId = bus->m_idByIdentifier.value(notification.identifier, 0u);
    // An id of 0 asks for a new notification, so the extra round trip is made only when there is
    // one to replace.
    if (replacesId) {
        bus->adoptServer(co_await currentOwner(bus->m_connection));
        // Looked up again because adoptServer() may just have emptied the map; the result is then
        // 0 and a new notification is shown.
        replacesId = bus->m_idByIdentifier.value(notification.identifier, 0u);
    }

    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    // The order is fixed by the protocol: application name, id to replace, icon, title, body,
    // actions, hints, expiry. The -1 leaves the expiry to the server. Until askCapabilities() has
    // succeeded, the body is sent unescaped.
    call << QStringLiteral("Vernel") << replacesId << QString() << notification.title
         << bodyText(notification.body, bus->m_capabilities.contains(QStringLiteral("body-markup")))
         << actions << hints << -1;
    const QDBusMessage reply = co_await bus->m_connection.asyncCall(call, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCCritical(lcNotifications).noquote()
            << QStringLiteral("Notification impossible : %1").arg(reply.errorMessage());
        co_return;
    }
    const uint id = reply.arguments().constFirst().toUInt();
    // Has to come before the entry is stored: a change of server empties both maps and would take
    // the new entry with them.
    bus->adoptServer(reply.service());
    // The old id is read before the insert below overwrites it, so that a server answering a
    // replacement with a new id leaves no stale entry. On a first post it is 0, which the protocol
    // never gives to a notification, and forget() changes nothing.
    if (const uint previous = bus->m_idByIdentifier.value(notification.identifier); previous != id)
        bus->forget(previous);
    bus->m_posted.insert(id, {notification.identifier, category, reply.service()});
    bus->m_idByIdentifier.insert(notification.identifier, id);
}

void FreedesktopNotificationCenter::removeDelivered(QStringList identifiers) {
    for (const QString& identifier : identifiers) {
        // 0 means that nothing is known under this identifier: never posted, already closed, or
        // lost with its server.
        const uint id = m_bus->m_idByIdentifier.value(identifier, 0u);
        if (!id)
            continue;
        m_bus->forget(id);
        QDBusMessage call = methodCall(QStringLiteral("CloseNotification"));
        call << id;
        // The reply is not awaited; our own entry is gone whatever the server answers.
        m_bus->m_connection.asyncCall(call, callTimeoutMs);
    }
}

void FreedesktopNotificationCenter::openNotificationSettings() {
    const auto settings = desktopNotificationSettings();
    // An unknown desktop or a settings program that is not installed ends here, without a message.
    if (!settings || QStandardPaths::findExecutable(settings->program).isEmpty())
        return;
    // Detached, so the settings window outlives this process.
    QProcess::startDetached(settings->program, settings->arguments);
}

#include "FreedesktopNotificationCenter.moc"
