#pragma once

#include <QObject>

#include <functional>

class AppModel;
class CheckForUpdatesButton;
class QActionGroup;
class QMenu;

// The tray menu: the status line, the choice of the active mode, the assistant, the update check,
// Settings and quit. Rebuilt whenever what it shows changes. Main thread only.
class MenuContent final : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> openOnboarding;
        std::function<void()> quit;
    };

    MenuContent(AppModel& model, Actions actions, QObject* parent = nullptr);
    ~MenuContent() override;

    QMenu& menu() const { return *m_menu; }

    // The status line: the shortcut's failure, else the activity.
    QString statusText() const;

private:
    void rebuild();
    void addModePicker();

    AppModel& m_model;
    Actions m_actions;
    std::unique_ptr<QMenu> m_menu;
    CheckForUpdatesButton* m_checkForUpdates = nullptr;
    QActionGroup* m_modeGroup = nullptr;
};
