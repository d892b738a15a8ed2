#pragma once

#include "PasteboardSnapshot.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

class X11Connection;

// One X11 selection (CLIPBOARD or PRIMARY) served by us on a connection of our own: every target
// with exactly the bytes given, large ones in chunks (INCR), beside TARGETS and TIMESTAMP. It can
// also report each change of the selection's owner (XFixes). Every call that waits for the
// server waits at most 200 ms. Main thread only.
class X11SelectionOwner final : public QObject {
    Q_OBJECT

public:
    using Targets = QList<PasteboardSnapshot::Entry>;

    // `selection` is the selection's atom name ("CLIPBOARD", "PRIMARY"). With `watchOwner`,
    // ownerChanged() reports the selection's owners.
    X11SelectionOwner(const QByteArray& selection, bool watchOwner, QObject* parent = nullptr);
    ~X11SelectionOwner() override;

    bool isValid() const;
    bool watchesOwner() const { return m_xfixesFirstEvent != 0; }
    xcb_window_t window() const { return m_window; }
    bool owns() const { return m_owns; }

    // The server's time now, read from a change to our window; XCB_CURRENT_TIME without answer.
    xcb_timestamp_t serverTime();
    // Serves `targets` as the selection from `time` on. False when the server did not give it
    // to us (another client took it later than `time`).
    bool take(const Targets& targets, xcb_timestamp_t time);
    // Takes the selection as of `time` only from `previousOwner` or from nobody: the server is
    // grabbed between the test and the take, so that no other client comes in between.
    bool takeOver(const Targets& targets, xcb_timestamp_t time, xcb_window_t previousOwner);
    // The same from nobody or from any window of the clients of `process`, so that a process that
    // has ended (its windows may not be gone yet) leaves us what it held, and no other client.
    bool takeOverFromProcess(const Targets& targets, xcb_timestamp_t time, qint64 process);
    // The bytes of the targets it serves and of the large transfers still under way.
    qsizetype bytesHeld() const;
    // Leaves the selection to nobody as of `time`, whoever holds it.
    void clear(xcb_timestamp_t time);
    // The selection's owner now (XCB_NONE for nobody). One round trip.
    xcb_window_t currentOwner();
    // Hands the owner changes that have come in to ownerChanged().
    void handleEvents();

    // Marks our window as a clipboard keeper of the process `process`.
    void markAsKeeperOf(qint64 process);
    // Whether `window` is a clipboard keeper's of `process`; none when the window has gone
    // already. One round trip.
    std::optional<bool> isKeeperWindow(xcb_window_t window, qint64 process);

signals:
    // Another client took the selection from us (or the server went away).
    void lost();
    // The selection's owner is now `owner` (XCB_NONE when nobody), as of `time`; only with
    // `watchOwner`.
    void ownerChanged(xcb_window_t owner, xcb_timestamp_t time);

private:
    struct Target {
        xcb_atom_t atom;
        xcb_atom_t type;
        QByteArray data;
    };
    // A large target on its way to a requestor, one chunk per deletion of its property.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        QByteArray data;
        qsizetype sent = 0;
        QDeadlineTimer idle;
    };

    QList<Target> intern(const Targets& targets);
    bool takeOverIf(const Targets& targets, xcb_timestamp_t time,
                    const std::function<bool(xcb_window_t owner)>& mayTakeFrom);
    bool confirmOwnership(xcb_timestamp_t time);
    void becameOwner(xcb_timestamp_t time, unsigned int ownerRequest);
    void handle(const xcb_generic_event_t& event);
    void serve(const xcb_selection_request_event_t& request);
    bool writeAnswer(xcb_window_t requestor, xcb_atom_t property, const Target& target);
    void sendNextChunk(const xcb_property_notify_event_t& notify);
    void dropIdleTransfers();
    void loseOwnership();

    std::unique_ptr<X11Connection> m_connection;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_timeProperty = XCB_ATOM_NONE;
    xcb_atom_t m_keeperProperty = XCB_ATOM_NONE;
    xcb_atom_t m_targetsAtom = XCB_ATOM_NONE;
    xcb_atom_t m_timestampAtom = XCB_ATOM_NONE;
    xcb_atom_t m_incrAtom = XCB_ATOM_NONE;
    xcb_atom_t m_utf8Atom = XCB_ATOM_NONE;
    quint8 m_xfixesFirstEvent = 0;
    qsizetype m_chunkSize = 0;

    bool m_owns = false;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME;
    // A loss announced before this request was for an earlier ownership.
    unsigned int m_ownershipSequence = 0;
    QList<Target> m_targets;
    QList<Transfer> m_transfers;
    QTimer m_transferCheck;
};
