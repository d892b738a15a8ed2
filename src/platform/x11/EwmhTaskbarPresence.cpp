#include "EwmhTaskbarPresence.h"

#include "X11Windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace {

// _NET_WM_STATE's client message actions.
constexpr uint32_t stateRemove = 0;
constexpr uint32_t stateAdd = 1;
constexpr char appliedProperty[] = "vernel.taskbarShown";

void sendStateChange(xcb_connection_t* c, xcb_window_t window, bool add) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = X11Windows::atom("_NET_WM_STATE");
    message.data.data32[0] = add ? stateAdd : stateRemove;
    message.data.data32[1] = X11Windows::atom("_NET_WM_STATE_SKIP_TASKBAR");
    message.data.data32[2] = X11Windows::atom("_NET_WM_STATE_SKIP_PAGER");
    message.data.data32[3] = 1; // from a normal application
    xcb_send_event(c, 0, X11Windows::rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace

EwmhTaskbarPresence::EwmhTaskbarPresence(QObject* parent)
    : QObject(parent) {
    qGuiApp->installEventFilter(this);
}

EwmhTaskbarPresence::~EwmhTaskbarPresence() {
    if (qGuiApp)
        qGuiApp->removeEventFilter(this);
}

void EwmhTaskbarPresence::setShown(bool shown) {
    m_shown = shown;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            apply(*window);
    }
}

bool EwmhTaskbarPresence::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isTopLevel())
        return false;
    if (event->type() == QEvent::Expose && window->isExposed())
        apply(*window);
    else if (event->type() == QEvent::Hide) // Qt writes the state afresh on the next map
        window->setProperty(appliedProperty, QVariant());
    return false;
}

void EwmhTaskbarPresence::apply(QWindow& window) const {
    xcb_connection_t* c = X11Windows::connection();
    if (!c || window.type() == Qt::Popup || window.type() == Qt::ToolTip)
        return;
    // Expose comes with every repaint: tell the window manager only what it does not know yet.
    const QVariant applied = window.property(appliedProperty);
    if (applied.isValid() && applied.toBool() == m_shown)
        return;
    window.setProperty(appliedProperty, m_shown);
    // A mapped window's state belongs to the window manager: ask it. Both skip flags go together.
    sendStateChange(c, xcb_window_t(window.winId()), !m_shown);
    xcb_flush(c);
}
