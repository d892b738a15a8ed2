#pragma once

#include "Clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <chrono>
#include <optional>
#include <xcb/xcb.h>

// Reads another client's X11 selection (CLIPBOARD or PRIMARY) exactly as it offers it, on a
// connection of its own and with the current server time, as a plain requester does. QClipboard
// stamps its requests with the last time it heard from the server, which owners that check
// timestamps (xterm) refuse. A snapshot's requests give the main thread back while the owner
// renders its answer; the copied text is read blocking, each answer within `textTimeout`. One
// request at a time, on the main thread.
class X11SelectionReader {
public:
    // The copied text, which the owner has just put there, in one of three targets.
    static constexpr std::chrono::milliseconds textTimeout{500};
    // Long enough for owners that render a format on request (a range of cells as a picture).
    static constexpr std::chrono::milliseconds targetTimeout{2000};
    // A large transfer, which comes in chunks, may take this long in all after the answer.
    static constexpr std::chrono::milliseconds incrementalTimeout{3000};

    X11SelectionReader();
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    static X11SelectionReader& shared();

    // The names of the targets the owner offers, none when nobody owns the selection; nullopt
    // when the owner does not answer within `targetTimeout` and by `deadline`.
    QCoro::Task<std::optional<QList<QByteArray>>> targets(xcb_atom_t selection,
                                                          Clock::TimePoint deadline);
    // The bytes of one target, large ones included, the owner's answer within `targetTimeout`
    // and the whole by `deadline`; nullopt when refused or late.
    QCoro::Task<std::optional<QByteArray>> read(xcb_atom_t selection, QByteArray target,
                                                Clock::TimePoint deadline);
    // The same without giving the main thread back, the answer within `textTimeout`.
    std::optional<QByteArray> readNow(xcb_atom_t selection, const QByteArray& target);

    xcb_atom_t atom(const QByteArray& name);

private:
    struct Conversion;

    Conversion begin(xcb_atom_t selection, xcb_atom_t target, std::chrono::milliseconds timeout,
                     Clock::TimePoint deadline);
    void takeEvents(Conversion& conversion);
    void handle(Conversion& conversion, const xcb_generic_event_t& event);
    bool expired(Conversion& conversion);
    QCoro::Task<std::optional<QByteArray>> finish(Conversion conversion);
    std::optional<QByteArray> takeProperty(xcb_atom_t property, xcb_atom_t* type);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    // Each request its own property: an owner may answer a request given up on late, while
    // the next one is under way.
    QList<xcb_atom_t> m_properties;
    qsizetype m_nextProperty = 0;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_incremental = XCB_ATOM_NONE;
};
