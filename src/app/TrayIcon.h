#pragma once

#include <QObject>

#include <functional>
#include <memory>

class AppModel;
class Clock;
class MenuBarLabel;
class MenuContent;
class QSystemTrayIcon;

// Vernel's presence in the panel: the tray icon drawn from the label's state, its menu, and the
// model's window requests turned into opened windows.
class TrayIcon final : public QObject {
    Q_OBJECT

public:
    struct Windows {
        std::function<void()> openSettings;   // opens the Settings window, then presents it
        std::function<void()> openOnboarding; // opens the assistant, then presents it
    };

    TrayIcon(AppModel& model, Clock& clock, std::function<bool()> reduceMotion, Windows windows,
             QObject* parent = nullptr);
    ~TrayIcon() override;

    // False when the desktop has no system tray: Vernel is then reached by launching it again.
    bool isVisible() const;
    const MenuBarLabel& label() const { return *m_label; }
    const MenuContent& menu() const { return *m_menu; }

private:
    void redraw();

    std::unique_ptr<MenuBarLabel> m_label;
    std::unique_ptr<MenuContent> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
