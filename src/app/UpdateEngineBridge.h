#pragma once

#include "SoftwareUpdating.h"
#include "UpdatePresentationDelegate.h"
#include "UpdaterControlling.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

// The bridge to Vernel's own update engine (UpdateEngine), which it builds
// unstarted; the application model starts it once through controller().
class UpdateEngineBridge final : public QObject, public SoftwareUpdating {
    Q_OBJECT

public:
    // The engine's presentation delegate: gentle reminders for scheduled checks, and the
    // application brought to the front before an update found by a user's check is shown.
    class UserDriverDelegate final : public UpdatePresentationDelegate {
    public:
        explicit UserDriverDelegate(std::function<void()> activate);
        bool offersGentleReminders() const override { return true; }
        void willShowUpdate(bool handledByDriver, bool userInitiated) override;

    private:
        std::function<void()> m_activate;
    };

    // Builds the engine around the given delegate.
    using ControllerFactory =
        std::function<std::unique_ptr<UpdaterControlling>(UpdatePresentationDelegate& delegate)>;

    explicit UpdateEngineBridge(ControllerFactory makeController,
                                std::function<void()> activate = activateApplicationDefault(),
                                QObject* parent = nullptr);
    ~UpdateEngineBridge() override;

    UpdaterControlling& controller() const { return *m_controller; }
    UserDriverDelegate& userDriverDelegate() const { return *m_userDriverDelegate; }

    bool canCheckForUpdates() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    const CanCheckHandler& onCanCheckForUpdatesChange() const override;
    void setOnCanCheckForUpdatesChange(CanCheckHandler handler) override;
    void checkForUpdates() override;

    static std::function<void()> activateApplicationDefault();

private:
    std::unique_ptr<UserDriverDelegate> m_userDriverDelegate;
    std::unique_ptr<UpdaterControlling> m_controller;
    QMetaObject::Connection m_canCheckObservation;
    CanCheckHandler m_onCanCheckForUpdatesChange;
};
