#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

#include <functional>
#include <optional>
#include <xcb/xcb.h>

// Reads another client's X11 selection (CLIPBOARD or PRIMARY) exactly as it offers it, on a
// connection of its own and with the current server time, as a plain requester does. QClipboard
// stamps its requests with the last time it heard from the server, which owners that check
// timestamps (xterm) refuse. Each request waits at most `timeoutMs` for the owner.
class X11SelectionReader {
public:
    static constexpr int timeoutMs = 500;
    // A large transfer, which comes in chunks, may take this long in all.
    static constexpr int incrementalTimeoutMs = 3000;

    X11SelectionReader();
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    static X11SelectionReader& shared();

    // The names of the targets the owner offers; none when nobody owns it or it does not answer.
    std::optional<QList<QByteArray>> targets(xcb_atom_t selection);
    // The bytes of one target, large ones included; none when refused or unanswered.
    std::optional<QByteArray> read(xcb_atom_t selection, const QByteArray& target);

    xcb_atom_t atom(const QByteArray& name);
    // The last request went unanswered within its time-out (as opposed to being refused).
    bool timedOut() const { return m_timedOut; }

private:
    std::optional<QByteArray> convert(xcb_atom_t selection, xcb_atom_t target);
    bool waitForEvent(const QDeadlineTimer& deadline,
                      const std::function<bool(xcb_generic_event_t*)>& wanted);
    std::optional<QByteArray> takeProperty(xcb_atom_t* type);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_property = 0;
    bool m_timedOut = false;
};
