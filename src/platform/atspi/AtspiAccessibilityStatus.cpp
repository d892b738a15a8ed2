#include "AtspiAccessibilityStatus.h"

#include "Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

constexpr int readTimeoutMs = 300;
// Long enough for the session bus to start the accessibility bus first. Should that take longer,
// the bus still delivers the request once the service is up, and the polling sees the switch.
constexpr int requestTimeoutMs = 1000;
const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString enabledProperty = QStringLiteral("IsEnabled");

QDBusMessage propertiesCall(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, propertiesInterface, method);
}

} // namespace

bool AtspiAccessibilityStatus::isTrusted() {
    QDBusMessage get = propertiesCall(QStringLiteral("Get"));
    get << statusInterface << enabledProperty;
    // A bus nobody started has its switch off: reading it, once a second while the permission is
    // awaited, must not bring one up.
    get.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, readTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcAtSpi) << "The accessibility switch could not be read:" << reply.errorName();
        return false;
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool AtspiAccessibilityStatus::requestTrust() {
    if (isTrusted())
        return true;
    // Where the accessibility bus only starts on demand, this is the message that starts it.
    QDBusMessage set = propertiesCall(QStringLiteral("Set"));
    set << statusInterface << enabledProperty << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(set, QDBus::Block, requestTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        qCWarning(lcAtSpi) << "Turning on assistive technologies failed:" << reply.errorName()
                           << reply.errorMessage();
    return isTrusted();
}
