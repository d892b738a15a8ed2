#pragma once

#include "LoginItemService.h"

#include <QObject>
#include <QString>

// The observable login-item state for the interfaces: the status as last read and the French
// message of the last failed change. Main thread only.
class LaunchAtLogin : public QObject {
    Q_OBJECT
    Q_PROPERTY(LoginItemService::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    // Reads the status from `service` at once; `service` must outlive this object.
    explicit LaunchAtLogin(LoginItemService& service, QObject* parent = nullptr);

    LoginItemService::Status status() const { return m_status; }
    // Empty when the last change succeeded (or none was made).
    QString errorMessage() const { return m_errorMessage; }

    // Re-reads the status, so that a change made outside the application shows.
    void refresh();
    // Switches the login item on or off; a failure ends in `errorMessage`, never elsewhere.
    void setEnabled(bool enabled);
    // Opens the desktop's settings for the programs started at login.
    void openSystemSettings();

    static QString message(const LoginItemService::Error& error);

signals:
    void statusChanged();
    void errorMessageChanged();

private:
    void setStatus(LoginItemService::Status status);
    void setErrorMessage(const QString& message);

    LoginItemService& m_service;
    LoginItemService::Status m_status;
    QString m_errorMessage;
};
