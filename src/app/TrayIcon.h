#pragma once

#include <QColor>
#include <QObject>

#include <functional>
#include <memory>

class AppModel;
class Clock;
class MenuBarLabel;
class MenuContent;
class QIcon;
class QSystemTrayIcon;

// Vernel's presence in the panel: the tray icon drawn from the label's state, its menu, and the
// model's window requests turned into opened windows. The icon is drawn in the colour of the
// desktop's scheme, outlined in the opposite one, so that it reads on light and dark panels alike
// whatever the application's own palette.
class TrayIcon final : public QObject {
    Q_OBJECT

public:
    struct Windows {
        std::function<void()> openSettings;   // opens the Settings window, then presents it
        std::function<void()> openOnboarding; // opens the assistant, then presents it
    };

    // The desktop's colour scheme, where it says one: the panel is taken to follow it.
    enum class ColorScheme { unknown, light, dark };

    // The glyph's colour and the contour that keeps it legible on a panel of the glyph's colour.
    struct Tint {
        QColor glyph;
        QColor outline;
        friend bool operator==(const Tint&, const Tint&) = default;
    };
    static Tint tint(ColorScheme scheme);

    TrayIcon(AppModel& model, Clock& clock, std::function<bool()> reduceMotion, Windows windows,
             QObject* parent = nullptr);
    ~TrayIcon() override;

    // False while the desktop has no system tray: Vernel is then reached by launching it again.
    // The icon shows as soon as a tray appears, however late.
    bool isVisible() const;
    // Redraws the icon for the desktop's new colour scheme.
    void setColorScheme(ColorScheme scheme);
    ColorScheme colorScheme() const { return m_scheme; }
    // What the tray shows now.
    QIcon icon() const;
    QString toolTip() const;
    const MenuBarLabel& label() const { return *m_label; }
    const MenuContent& menu() const { return *m_menu; }

private:
    void redraw();

    std::unique_ptr<MenuBarLabel> m_label;
    std::unique_ptr<MenuContent> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    ColorScheme m_scheme = ColorScheme::unknown;
};
