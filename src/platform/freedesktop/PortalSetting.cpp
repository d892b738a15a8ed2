/*
 * Mirrors one portal setting, chosen by group and key. An asynchronous first read and the portal's
 * change signal both feed store(), which strips the variant wrapping and emits valueChanged only
 * when the value differs from the one held. Without a session bus neither source is started and
 * the value stays invalid.
 */
#include "PortalSetting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int readTimeoutMs = 1000;

// The portal wraps the value in one or two variants, depending on its version.
QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalSetting::PortalSetting(QString group, QString key, QObject* parent)
    : QObject(parent)
    , m_group(std::move(group))
    , m_key(std::move(key)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // QtDBus refuses a slot whose parameter type it has not met yet.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    readOnce();
}

void PortalSetting::readOnce() {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << m_group << m_key;
    // The watcher is a child of this object, so destroying the object during the wait also drops
    // the callback; otherwise it deletes itself once finished.
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QVariant> reply = *w;
        if (reply.isValid())
            store(reply.value());
        w->deleteLater();
    });
}

void PortalSetting::settingChanged(const QString& group, const QString& key,
                                   const QDBusVariant& value) {
    if (group == m_group && key == m_key)
        store(value.variant());
}

void PortalSetting::store(QVariant value) {
    // Unwrapped before the comparison, so that the same value wrapped once or twice counts as
    // equal.
    value = unwrapped(std::move(value));
    if (value == m_value)
        return;
    // Stored before the signal, so that a slot calling value() sees the new one.
    m_value = std::move(value);
    emit valueChanged(m_value);
}
