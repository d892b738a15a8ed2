#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QDBusVariant;

// One value of the desktop portal's settings (org.freedesktop.portal.Settings), read once without
// waiting and kept current from the portal's change signal. Invalid until the portal answers, and
// wherever none does. Main thread only.
class PortalSetting final : public QObject {
    Q_OBJECT

public:
    PortalSetting(QString group, QString key, QObject* parent = nullptr);

    const QVariant& value() const { return m_value; }

signals:
    // After the first answer and after every change the portal announces.
    void valueChanged(const QVariant& value);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readOnce();
    void store(QVariant value);

    QString m_group;
    QString m_key;
    QVariant m_value;
};
