#include "DBusSingleInstance.h"

#include "Identity.h"
#include "Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

constexpr char objectPath[] = "/merivault/Vernel";
constexpr char interfaceName[] = "merivault.Vernel.Application";
constexpr int callTimeoutMs = 2000;
// A bus slow at login may answer a later request; one that refuses the name refuses it again at
// once, so the tries cost time only while the bus is silent.
constexpr int nameRequestTries = 3;
// DBUS_NAME_FLAG_DO_NOT_QUEUE and the DBUS_REQUEST_NAME_REPLY_* answers of the bus protocol.
constexpr uint doNotQueue = 4;
constexpr uint primaryOwner = 1;
constexpr uint exists = 3;
constexpr uint alreadyOwner = 4;

QDBusMessage busDriverCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

enum class NameAnswer { ours, anotherProcess, none };

// Asks the bus for the name without queueing for it, under our own time-out rather than the
// 25 s that QDBusConnectionInterface waits. Without an answer, `failure` says why.
NameAnswer requestName(QDBusConnection& bus, const QString& name, QString& failure) {
    QDBusMessage request = busDriverCall(QStringLiteral("RequestName"));
    request << name << doNotQueue;
    const QDBusMessage reply = bus.call(request, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        failure = reply.errorName();
        return NameAnswer::none;
    }
    const uint answer = reply.arguments().constFirst().toUInt();
    switch (answer) {
    case primaryOwner:
    case alreadyOwner: // an earlier request that timed out here was granted after all
        return NameAnswer::ours;
    case exists:
        return NameAnswer::anotherProcess;
    default:
        failure = QStringLiteral("answer %1").arg(answer);
        return NameAnswer::none;
    }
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

DBusSingleInstance::DBusSingleInstance(const QString& busAddress, QObject* parent)
    : QObject(parent)
    , m_ownConnection(
          QDBusConnection::connectToBus(
              busAddress, QStringLiteral("vernel-single-instance-%1").arg(quintptr(this), 0, 16))
              .name()) {}

DBusSingleInstance::~DBusSingleInstance() {
    if (m_registered) {
        QDBusMessage release = busDriverCall(QStringLiteral("ReleaseName"));
        release << QString::fromLatin1(Identity::bundleIdentifier);
        connection().call(release, QDBus::Block, callTimeoutMs);
    }
    if (!m_ownConnection.isEmpty())
        QDBusConnection::disconnectFromBus(m_ownConnection);
}

QDBusConnection DBusSingleInstance::connection() const {
    return m_ownConnection.isEmpty() ? QDBusConnection::sessionBus()
                                     : QDBusConnection(m_ownConnection);
}

DBusSingleInstance::Claim DBusSingleInstance::claim() {
    QDBusConnection bus = connection();
    if (!bus.isConnected())
        return Claim::noBus;

    const QString name = QString::fromLatin1(Identity::bundleIdentifier);
    auto* adaptor = new DBusSingleInstanceAdaptor(this);
    bus.registerObject(QString::fromLatin1(objectPath), adaptor,
                       QDBusConnection::ExportScriptableSlots);
    QString failure;
    for (int tried = 1;; ++tried) {
        const NameAnswer answer = requestName(bus, name, failure);
        if (answer == NameAnswer::ours) {
            m_registered = true;
            return Claim::first;
        }
        if (answer == NameAnswer::anotherProcess)
            break;
        if (tried == nameRequestTries) {
            // The object stays: should the bus grant a request it was late with, a second launch
            // still reaches this instance.
            qCWarning(lcApp).noquote()
                << QStringLiteral("Could not claim %1 on the session bus (%2): running without "
                                  "single-instance protection")
                       .arg(name, failure);
            return Claim::failed;
        }
        qCInfo(lcApp).noquote() << QStringLiteral("Claiming %1 on the session bus failed (%2), "
                                                  "trying again")
                                       .arg(name, failure);
    }

    bus.unregisterObject(QString::fromLatin1(objectPath));
    delete adaptor;
    QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(interfaceName),
                                                       QStringLiteral("Reopen"));
    const QDBusMessage answer = bus.call(call, QDBus::Block, callTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcApp) << "Reopening the running instance failed:" << answer.errorName();
    return Claim::alreadyRunning;
}

#include "DBusSingleInstance.moc"
