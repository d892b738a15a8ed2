#pragma once

#include <QObject>
#include <QString>

class LaunchAtLogin;

// What the login section shows and does: the switch, the way to the desktop's settings while the
// login item waits for approval, and the footer, an error first. Main thread only.
class LaunchAtLoginSectionModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)
    Q_PROPERTY(bool showsApproval READ showsApproval NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    // `launchAtLogin` must outlive this object.
    explicit LaunchAtLoginSectionModel(LaunchAtLogin& launchAtLogin, QObject* parent = nullptr);

    // The login item is enabled.
    bool isOn() const { return m_isOn; }
    // The login item waits for the user's approval.
    bool showsApproval() const { return m_showsApproval; }
    // The dim hint, and the error message; at most one is set.
    QString footer() const { return m_footer; }
    QString message() const { return m_message; }

    void setEnabled(bool enabled);
    void openSystemSettings();
    // Shown: reads the login item's status again.
    void setShown(bool shown);
    // While shown, the same as coming on screen again.
    void applicationBecameActive();

signals:
    void changed();

private:
    void update();

    LaunchAtLogin& m_launchAtLogin;
    bool m_isOn = false;
    bool m_showsApproval = false;
    QString m_footer;
    QString m_message;
    bool m_isShown = false;
};
