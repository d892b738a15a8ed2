#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

class Clock;
class CurrentDesktopMoving;
class QWidget;

// The object names of Vernel's own windows.
namespace WindowID {
inline const QString settings = QStringLiteral("com_apple_SwiftUI_Settings_window");
inline const QString onboarding = QStringLiteral("onboarding");
} // namespace WindowID

// Brings the window named `id` to the front, after `after` (none when zero or less): a window
// matches when its object name is `id` or begins with `id` followed by "-". While the window is
// still being created it looks again twice, a tenth of a second apart, then gives up quietly;
// it never creates a window. Main thread only.
QCoro::Task<> presentWindow(QString id, std::chrono::milliseconds after, Clock& clock,
                            CurrentDesktopMoving& desktops);

// The first top-level window that matches `id`, shown ones first; menus, tooltips and other
// popups never match.
QWidget* findPresentableWindow(const QString& id);

// Whether one of Vernel's own windows (Settings, the assistant) is shown and not minimized: a
// second launch opens one only when none is. The tray's own widget does not count.
bool isVernelWindowShown();
