/*
 * Claims a name on the session bus so that a later launch can find the running process and wake
 * it. claim() exports the reopen object, requests the name and, if it does not get it, withdraws
 * the object and calls Reopen under that name. In the owner, that call becomes the reopenRequested
 * signal. The destructor gives the name back only if claim() obtained it.
 */
#include "DBusSingleInstance.h"

#include "Identity.h"
#include "Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

constexpr char objectPath[] = "/merivault/Vernel";
constexpr char interfaceName[] = "merivault.Vernel.Application";
constexpr int callTimeoutMs = 2000;
// DBUS_NAME_FLAG_DO_NOT_QUEUE and DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER of the bus protocol.
constexpr uint doNotQueue = 4;
constexpr uint primaryOwner = 1;

QDBusMessage busDriverCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

// Asks the bus for the name without queueing for it, under our own time-out rather than the
// 25 s that QDBusConnectionInterface waits.
bool requestName(QDBusConnection& bus, const QString& name) {
    QDBusMessage request = busDriverCall(QStringLiteral("RequestName"));
    request << name << doNotQueue;
    const QDBusMessage reply = bus.call(request, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcApp) << "Claiming the session bus name failed:" << reply.errorName();
        return false;
    }
    // With queueing declined, a name held by another process yields a code other than 1, hence
    // false.
    return reply.arguments().constFirst().toUInt() == primaryOwner;
}

} // namespace

// The exported object: its one method is what a second launch calls.
class DBusSingleInstanceAdaptor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "merivault.Vernel.Application")

public:
    // As a child of the owner it is freed with it, unless claim() deletes it earlier.
    explicit DBusSingleInstanceAdaptor(DBusSingleInstance* owner)
        : QObject(owner)
        , m_owner(owner) {}

public slots:
    // The scriptable mark is what exports this slot: claim() registers the object with
    // ExportScriptableSlots.
    Q_SCRIPTABLE void Reopen() { emit m_owner->reopenRequested(); }

private:
    DBusSingleInstance* m_owner;
};

DBusSingleInstance::DBusSingleInstance(QObject* parent)
    : QObject(parent) {}

DBusSingleInstance::~DBusSingleInstance() {
    if (!m_registered)
        return;
    QDBusMessage release = busDriverCall(QStringLiteral("ReleaseName"));
    release << QString::fromLatin1(Identity::bundleIdentifier);
    QDBusConnection::sessionBus().call(release, QDBus::Block, callTimeoutMs);
}

DBusSingleInstance::Claim DBusSingleInstance::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Claim::noBus;

    const QString name = QString::fromLatin1(Identity::bundleIdentifier);
    auto* adaptor = new DBusSingleInstanceAdaptor(this);
    // Exported before the name is requested: once the name is ours a second launch may call at
    // once, and must find the object.
    bus.registerObject(QString::fromLatin1(objectPath), adaptor,
                       QDBusConnection::ExportScriptableSlots);
    if (requestName(bus, name)) {
        m_registered = true;
        return Claim::first;
    }

    bus.unregisterObject(QString::fromLatin1(objectPath));
    delete adaptor;
    QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(interfaceName),
                                                       QStringLiteral("Reopen"));
    const QDBusMessage answer = bus.call(call, QDBus::Block, callTimeoutMs);
    // A failed call is only logged; the caller still gets alreadyRunning.
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcApp) << "Reopening the running instance failed:" << answer.errorName();
    return Claim::alreadyRunning;
}

#include "DBusSingleInstance.moc"
