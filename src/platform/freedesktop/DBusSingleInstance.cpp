#include "DBusSingleInstance.h"

#include "Identity.h"
#include "Logging.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

constexpr char objectPath[] = "/merivault/Vernel";
constexpr char interfaceName[] = "merivault.Vernel.Application";
constexpr int callTimeoutMs = 2000;

} // namespace

// The exported object: its one method is what a second launch calls.
class DBusSingleInstanceAdaptor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "merivault.Vernel.Application")

public:
    explicit DBusSingleInstanceAdaptor(DBusSingleInstance* owner)
        : QObject(owner)
        , m_owner(owner) {}

public slots:
    Q_SCRIPTABLE void Reopen() { emit m_owner->reopenRequested(); }

private:
    DBusSingleInstance* m_owner;
};

DBusSingleInstance::DBusSingleInstance(QObject* parent)
    : QObject(parent) {}

DBusSingleInstance::~DBusSingleInstance() {
    if (m_registered)
        QDBusConnection::sessionBus().unregisterService(
            QString::fromLatin1(Identity::bundleIdentifier));
}

DBusSingleInstance::Claim DBusSingleInstance::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Claim::noBus;

    const QString name = QString::fromLatin1(Identity::bundleIdentifier);
    auto* adaptor = new DBusSingleInstanceAdaptor(this);
    bus.registerObject(QString::fromLatin1(objectPath), adaptor,
                       QDBusConnection::ExportScriptableSlots);
    const auto reply =
        bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        return Claim::first;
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
