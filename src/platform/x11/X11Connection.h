#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <xcb/xcb.h>

class QLoggingCategory;
class QSocketNotifier;

// A connection of our own to the X server (the one $DISPLAY names), apart from Qt's, so that the
// windows, selections and event masks we set up there never meet Qt's own handling. Its events
// are handled on the main thread as they arrive. Main thread only.
class X11Connection final : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;
    using LogCategory = const QLoggingCategory& (*)();

    // Failures are logged under `category`.
    explicit X11Connection(LogCategory category, QObject* parent = nullptr);
    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool isValid() const { return m_connection != nullptr; }
    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    // Receives every event and error of the connection, in the server's order.
    void setEventHandler(EventHandler handler) { m_handler = std::move(handler); }

    // One round trip for all; XCB_ATOM_NONE for each that failed.
    QList<xcb_atom_t> atoms(const QList<QByteArray>& names);
    // The first event code of an extension, 0 when the server lacks it. No round trip.
    quint8 firstEvent(xcb_extension_t* extension);

    // Waits at most `timeoutMs` for an event that `wanted` accepts, which it returns without
    // handing it to the handler; the others met meanwhile are handled afterwards, in order.
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>
    waitForEvent(int timeoutMs, const std::function<bool(const xcb_generic_event_t&)>& wanted);

    // Hands the events read so far to the handler. A reply wait reads the events that come
    // before the reply, which the socket then no longer announces: call this after round trips
    // whose effects the handler must see.
    void handleEvents();
    // The same from the event loop, for round trips made where the handler cannot run.
    void handleEventsSoon();

signals:
    // The server closed the connection, or it broke: nothing more will come.
    void disconnected();

private:
    LogCategory m_category;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    EventHandler m_handler;
    QList<xcb_generic_event_t*> m_deferred;
    bool m_handling = false;
    bool m_handleScheduled = false;
};
