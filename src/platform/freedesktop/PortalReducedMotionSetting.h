#pragma once

#include <QObject>

class QDBusVariant;

// Whether the desktop asks applications not to animate: GNOME's "enable-animations" read through
// the desktop portal's settings, kept current from its change signal. Off until the first answer
// and wherever no portal answers.
class PortalReducedMotionSetting final : public QObject {
    Q_OBJECT

public:
    explicit PortalReducedMotionSetting(QObject* parent = nullptr);

    bool isReduced() const { return m_reduced; }

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readOnce();

    bool m_reduced = false;
};
