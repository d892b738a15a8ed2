/*
 * Finds a window by its object name and brings it to the front. presentWindow waits if asked,
 * searches through findPresentableWindow, searches again after a pause while nothing matches, and
 * hands the match to bringToFront. isVernelWindowShown relies on the same search but neither waits
 * nor changes a window. No list of windows is kept here: a search walks Qt's top-level widgets as
 * they are at that moment.
 */
#include "WindowPresenter.h"

#include "Clock.h"
#include "CurrentDesktopMoving.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

constexpr auto retryInterval = 100ms;
// Counts the first search too, so at most two waits of retryInterval follow it.
constexpr int searches = 3;

bool isOrdinaryWindow(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

bool nameMatches(const QString& name, const QString& id) {
    // Without this an unnamed widget would match an empty id.
    if (name.isEmpty())
        return false;
    // For the id "onboarding", "onboarding-2" matches and "onboarding2" does not.
    return name == id ||
           (name.startsWith(id) && name.size() > id.size() && name.at(id.size()) == u'-');
}

void bringToFront(QWidget& window, CurrentDesktopMoving& desktops) {
    // A hidden window is mapped afresh on the current desktop; a shown one may sit on another.
    if (window.isVisible()) {
        if (QWindow* handle = window.windowHandle())
            desktops.moveToCurrentDesktop(*handle);
    }
    // Clears the minimized flag alone, so a maximized or full-screen window comes back as it was.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

QWidget* findPresentableWindow(const QString& id) {
    QWidget* hiddenMatch = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!isOrdinaryWindow(*widget) || !nameMatches(widget->objectName(), id))
            continue;
        if (widget->isVisible())
            return widget;
        // Remembers the first hidden match but goes on, since a shown one may come later in the
        // list.
        if (!hiddenMatch)
            hiddenMatch = widget;
    }
    return hiddenMatch;
}

bool isVernelWindowShown() {
    for (const QString& id : {WindowID::settings, WindowID::onboarding}) {
        const QWidget* window = findPresentableWindow(id);
        if (window && window->isVisible() && !window->isMinimized())
            return true;
    }
    return false;
}

QCoro::Task<> presentWindow(QString id, std::chrono::milliseconds after, Clock& clock,
                            CurrentDesktopMoving& desktops) {
    // A cancelled wait counts as completed: presenting goes on either way.
    if (after > 0ms)
        co_await clock.sleep(after);
    // X11 has no activation of an application as such: activating the window below is it.
    QPointer<QWidget> window = findPresentableWindow(id);
    for (int search = 1; !window && search < searches; ++search) {
        co_await clock.sleep(retryInterval);
        window = findPresentableWindow(id);
    }
    if (window)
        bringToFront(*window, desktops);
}
