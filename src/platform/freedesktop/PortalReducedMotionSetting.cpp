/*
 * Tracks the desktop's animation preference through the settings portal. The constructor
 * subscribes to changes, then readOnce() fetches the present value without blocking. Both paths
 * end in m_reduced, the inverse of the portal's value: animations enabled = false gives true.
 * Without a session bus neither is started and m_reduced keeps its default.
 */
#include "PortalReducedMotionSetting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
constexpr int readTimeoutMs = 1000;

// The portal wraps the value in one or two variants, depending on its version.
bool unwrapBool(QVariant value, bool fallback) {
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // Anything but a Boolean gives the fallback. Both callers pass true, animations on, so an odd
    // value means motion is not reduced.
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

} // namespace

PortalReducedMotionSetting::PortalReducedMotionSetting(QObject* parent)
    : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so that a change made in between is still announced.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    readOnce();
}

void PortalReducedMotionSetting::readOnce() {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << interfaceGroup << animationsKey;
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QVariant> reply = *w;
        // An error or a time-out leaves m_reduced as it was.
        if (reply.isValid())
            m_reduced = !unwrapBool(reply.value(), true);
        w->deleteLater();
    });
}

void PortalReducedMotionSetting::settingChanged(const QString& group, const QString& key,
                                                const QDBusVariant& value) {
    // The signal covers other settings too, hence the test on both names.
    if (group == interfaceGroup && key == animationsKey)
        m_reduced = !unwrapBool(value.variant(), true);
}
