#pragma once

#include <QList>
#include <QObject>

#include <functional>

class AppModel;
class CheckForUpdatesButton;
class QAction;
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
    // "Réglages…" and "Quitter Vernel", for each of Vernel's windows to carry: their keys work
    // while a window that carries them is active, since the menu itself belongs to no window.
    // They live as long as this object, through every rebuild of the menu.
    QList<QAction*> windowActions() const { return {m_settings, m_quit}; }

    // The status line: the shortcut's failure, else the activity.
    QString statusText() const;

private:
    void rebuild();
    void addModePicker();

    AppModel& m_model;
    Actions m_actions;
    std::unique_ptr<QMenu> m_menu;
    CheckForUpdatesButton* m_checkForUpdates = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;
    QActionGroup* m_modeGroup = nullptr;
};
