#include "AtspiAccessibilityStatus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

constexpr int busTimeoutMs = 300;
const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString enabledProperty = QStringLiteral("IsEnabled");

QDBusMessage propertiesCall(const QString& method) {
    auto message = QDBusMessage::createMethodCall(service, path, propertiesInterface, method);
    // Never start a bus just to ask.
    message.setAutoStartService(false);
    return message;
}

} // namespace

bool AtspiAccessibilityStatus::isTrusted() {
    QDBusMessage get = propertiesCall(QStringLiteral("Get"));
    get << statusInterface << enabledProperty;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, busTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool AtspiAccessibilityStatus::requestTrust() {
    if (isTrusted())
        return true;
    QDBusMessage set = propertiesCall(QStringLiteral("Set"));
    set << statusInterface << enabledProperty << QVariant::fromValue(QDBusVariant(true));
    QDBusConnection::sessionBus().call(set, QDBus::Block, busTimeoutMs);
    return isTrusted();
}
