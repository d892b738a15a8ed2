#include "X11KeyEventMonitor.h"

#include "KeyCodeTable.h"
#include "X11KeyboardMapping.h"
#include "X11ModifierMasks.h"
#include "X11Windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

using Modifiers = KeyCombination::Modifiers;

// The member that a modifier key's symbol names; Super is the control member, Qt's Meta.
std::optional<Modifiers> memberOfSymbol(int key) {
    switch (key) {
    case Qt::Key_Control:
        return Modifiers::command;
    case Qt::Key_Alt:
        return Modifiers::option;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Modifiers::control;
    case Qt::Key_Shift:
        return Modifiers::shift;
    default:
        return std::nullopt;
    }
}

bool isLockOrShiftLevelKey(int key) {
    switch (key) {
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_AltGr:
    case Qt::Key_Mode_switch:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

Modifiers fromQt(Qt::KeyboardModifiers qtModifiers) {
    Modifiers modifiers;
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= Modifiers::command;
    if (qtModifiers & Qt::AltModifier)
        modifiers |= Modifiers::option;
    if (qtModifiers & Qt::MetaModifier)
        modifiers |= Modifiers::control;
    if (qtModifiers & Qt::ShiftModifier)
        modifiers |= Modifiers::shift;
    return modifiers;
}

// The member of each key in the rows of Shift, Control, Alt and Super. By its symbol, the PC
// keymap's Alt is Meta once Shift is held, which Qt takes for Super.
std::optional<X11KeyEventMonitor::ModifierMapping> readModifierMapping() {
    xcb_connection_t* connection = X11Windows::connection();
    const std::optional<X11KeyboardMapping> mapping =
        connection ? X11KeyboardMapping::fetch(connection) : std::nullopt;
    if (!mapping)
        return std::nullopt;
    X11KeyEventMonitor::ModifierMapping read{X11ModifierMasks::read(mapping), {}};
    for (const quint8 key : mapping->keysOf(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL |
                                            read.masks.alt | read.masks.super))
        read.keys.insert(key, read.masks.modifiersIn(mapping->rowsOf(key)));
    return read;
}

class KeyEventFilter final : public QObject {
public:
    explicit KeyEventFilter(KeyEventMonitoring::Handler handler)
        : m_handler(std::move(handler))
        , m_modifierMapping(readModifierMapping()) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Accepted, the key comes as a plain press, which the handler then sees.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // The handler may end the monitor, which deletes this filter only later.
            return m_handler(
                X11KeyEventMonitor::translate(*static_cast<QKeyEvent*>(event), m_modifierMapping));
        default:
            return false;
        }
    }

private:
    KeyEventMonitoring::Handler m_handler;
    std::optional<X11KeyEventMonitor::ModifierMapping> m_modifierMapping;
};

class ActiveMonitor final : public KeyEventMonitoring::Monitor {
public:
    // `grabbingWindow` holds the keyboard already, when not null.
    ActiveMonitor(KeyEventMonitoring::Handler handler, QWindow* grabbingWindow)
        : m_filter(new KeyEventFilter(std::move(handler)))
        , m_grabbingWindow(grabbingWindow) {
        QCoreApplication::instance()->installEventFilter(m_filter);
    }

    ~ActiveMonitor() override {
        if (m_grabbingWindow)
            releaseGrab();
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(m_filter);
        m_filter->deleteLater();
    }

private:
    void releaseGrab() {
        m_grabbingWindow->setKeyboardGrabEnabled(false);
        // Qt ungrabs at the time of the last event it saw, which can come before the grab and
        // then does nothing. The round trip makes sure the server has let go before we go on:
        // the keys that follow, from any client, belong to the desktop again.
        if (xcb_connection_t* connection = X11Windows::connection()) {
            xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
            std::free(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
    }

    QPointer<KeyEventFilter> m_filter;
    QPointer<QWindow> m_grabbingWindow;
};

} // namespace

std::unique_ptr<KeyEventMonitoring::Monitor> X11KeyEventMonitor::addMonitor(Handler handler) {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return nullptr;
    // Only X has the grab that holds the desktop's own shortcuts off. Refused, the keys go to the
    // client that holds the keyboard, never to the handler.
    const bool grabs = QGuiApplication::platformName() == QLatin1String("xcb");
    if (grabs && !window->setKeyboardGrabEnabled(true))
        return nullptr;
    return std::make_unique<ActiveMonitor>(std::move(handler), grabs ? window : nullptr);
}

MonitoredKeyEvent X11KeyEventMonitor::translate(const QKeyEvent& event,
                                                const std::optional<ModifierMapping>& mapping) {
    MonitoredKeyEvent result;
    const bool press = event.type() == QEvent::KeyPress;
    const auto keycode = quint8(event.nativeScanCode());
    std::optional<Modifiers> member;
    if (mapping) {
        // The state before the event; Qt's own modifiers count a modifier key by its symbol.
        result.modifiers = mapping->masks.modifiersIn(quint16(event.nativeModifiers()));
        if (mapping->keys.contains(keycode))
            member = mapping->keys.value(keycode);
    } else {
        result.modifiers = fromQt(event.modifiers());
        member = memberOfSymbol(event.key());
    }
    if (member) {
        // The set after the event is what the recorder shows.
        if (press)
            result.modifiers |= *member;
        else
            result.modifiers -= *member;
    }
    if (member || memberOfSymbol(event.key()) || isLockOrShiftLevelKey(event.key())) {
        result.type = MonitoredKeyEvent::Type::flagsChanged;
    } else if (press) {
        result.type = MonitoredKeyEvent::Type::keyDown;
        result.keyCode = KeyCodeTable::macKeyCode(event.nativeScanCode());
        result.isRepeat = event.isAutoRepeat();
    }
    return result;
}
