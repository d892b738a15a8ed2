/*
 * Keeps a separate xcb connection and passes its events to one handler, in order and one at a
 * time. Events arrive through the socket notifier, but a blocking call can also pull them into
 * xcb's queue, where the notifier does not see them; such calls therefore schedule handleEvents().
 * What waitForEvent() reads but does not want goes to m_deferred and is handled first.
 */
#include "X11Connection.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cstdlib>
#include <poll.h>

X11Connection::X11Connection(LogCategory category, QObject* parent)
    : QObject(parent)
    , m_category(category) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, and that object still has to be released
    // with xcb_disconnect().
    if (xcb_connection_has_error(connection)) {
        qCWarning(m_category) << "No connection of our own to the X server";
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11Connection::handleEvents);
}

X11Connection::~X11Connection() {
    for (xcb_generic_event_t* event : std::as_const(m_deferred))
        std::free(event);
    // Disconnecting closes the descriptor, so the notifier watching it has to go first.
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

QList<xcb_atom_t> X11Connection::atoms(const QList<QByteArray>& names) {
    QList<xcb_atom_t> atoms(names.size(), XCB_ATOM_NONE);
    if (!m_connection)
        return atoms;
    QList<xcb_intern_atom_cookie_t> cookies;
    // All requests go out before the first reply is awaited, so ten names cost about one round
    // trip instead of ten.
    for (const QByteArray& name : names)
        cookies.append(
            xcb_intern_atom(m_connection, false, uint16_t(name.size()), name.constData()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> interned(
            xcb_intern_atom_reply(m_connection, cookies[i], nullptr), &std::free);
        if (interned)
            atoms[i] = interned->atom;
    }
    handleEventsSoon();
    return atoms;
}

quint8 X11Connection::firstEvent(xcb_extension_t* extension) {
    if (!m_connection)
        return 0;
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(m_connection, extension);
    handleEventsSoon();
    return data && data->present ? data->first_event : 0;
}

std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>
X11Connection::waitForEvent(int timeoutMs,
                            const std::function<bool(const xcb_generic_event_t&)>& wanted) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> found(nullptr, &std::free);
    if (!m_connection)
        return found;
    xcb_flush(m_connection);
    const QDeadlineTimer deadline(timeoutMs);
    while (!found) {
        // The queue is emptied before each poll, since an event that xcb has already read would
        // not make the socket readable again.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if (wanted(*event)) {
                found.reset(event);
                break;
            }
            m_deferred.append(event);
        }
        if (found || xcb_connection_has_error(m_connection))
            break;
        // Unwanted events wake the poll early, so the time is worked out anew: woken after 200 of
        // 500 ms, it waits at most 300 more.
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            break;
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&descriptor, 1, int(remaining));
    }
    handleEventsSoon();
    return found;
}

void X11Connection::handleEventsSoon() {
    if (m_handleScheduled)
        return;
    m_handleScheduled = true;
    // Queued, so the handler does not run inside the call that scheduled it; m_handleScheduled
    // folds several requests into one.
    QMetaObject::invokeMethod(this, &X11Connection::handleEvents, Qt::QueuedConnection);
}

void X11Connection::handleEvents() {
    m_handleScheduled = false;
    // A handler that makes a round trip comes back here; the outer loop goes on in order.
    if (m_handling || !m_connection)
        return;
    m_handling = true;
    for (;;) {
        // Deferred events were read before anything still in xcb's queue, so taking them first
        // keeps the server's order.
        xcb_generic_event_t* event =
            m_deferred.isEmpty() ? xcb_poll_for_event(m_connection) : m_deferred.takeFirst();
        if (!event)
            break;
        if (m_handler)
            m_handler(*event);
        std::free(event);
    }
    m_handling = false;
    // A broken socket stays readable and would fire the notifier without end. Disabling it also
    // makes sure that disconnected() is emitted only once.
    if (xcb_connection_has_error(m_connection) && m_notifier && m_notifier->isEnabled()) {
        qCWarning(m_category) << "Our own connection to the X server broke";
        m_notifier->setEnabled(false);
        emit disconnected();
    }
}
