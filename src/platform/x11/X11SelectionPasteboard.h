#pragma once

#include "ClipboardKeeper.h"
#include "Pasteboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <xcb/xcb.h>

class X11SelectionOwner;

// One X11 selection (CLIPBOARD, or PRIMARY for terminals). Our text goes out through QClipboard,
// which tells when a client fetches it; only a fetch by the client of the window in front at the
// write counts, since clipboard-history tools fetch every new clipboard at once. Restored contents
// are served target by target with their own bytes, and handed at once to a keeper process that
// serves them on after we are gone (the contents to restore wait in one already while our text is
// out); another owner's contents, and our keeper's, are read target by target exactly as offered.
// "Changed" means that a client other than us and our keepers became the owner (XFixes tells at
// once).
class X11SelectionPasteboard final : public QObject,
                                     public QAbstractNativeEventFilter,
                                     public Pasteboard {
    Q_OBJECT

public:
    // However slow the owner, a snapshot ends this long after it began.
    static constexpr std::chrono::milliseconds snapshotTimeout{5000};

    explicit X11SelectionPasteboard(QClipboard::Mode mode, QObject* parent = nullptr);
    ~X11SelectionPasteboard() override;

    QCoro::Task<std::optional<PasteboardSnapshot>> snapshot() override;
    void restore(const PasteboardSnapshot& snapshot) override;
    void keepSafe(const PasteboardSnapshot& snapshot) override;
    void writeText(const QString& text, const QList<PasteboardSnapshot::Entry>& markers) override;
    quint64 changeCount() const override { return m_changeCount; }
    std::optional<QString> string() override;
    bool wasTextFetched() const override;
    qint32 ownerProcessIdentifier() override;
    CancellationToken nextChange() override { return m_change.token(); }

    // Notes which client asks for our text while Qt serves the request.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Brings what this object knows of the selection's owners up to now (one round trip): for
    // quitting, once the event loop that tells it has stopped.
    void catchUp() { syncWithServer(); }
    // For quitting (ClipboardKeeper::handOver()): hands to a keeper what Qt still serves for us on
    // these selections (a copy in one of our own fields), as the owner changes reported to us up
    // to now have it. Reads nothing from other clients, at most 2 s. The new keeper's process id,
    // 0 when Qt held nothing.
    static qint64 handOver(const QList<X11SelectionPasteboard*>& pasteboards);

    // The bytes of restored contents that this process still holds: what it serves or keeps to
    // answer with, and what is on its way to a keeper.
    qsizetype bytesHeld() const;

    // Targets that are no data of the owner's: the selection protocol's own, the ICCCM's
    // requests about the owner, and conversions Qt offers on its own.
    static bool isPseudoFormat(const QString& format);
    // The X targets that Qt serves for `data`, with their bytes, as another client reads them.
    static QList<PasteboardSnapshot::Entry> targetsOf(const QMimeData& data);
    // UTF8_STRING, STRING, TEXT, COMPOUND_TEXT, text/plain and its charsets.
    static bool isPlainTextTarget(const QString& target);

    // Gives Qt the server's time now, for a selection that it takes through QClipboard.
    static void refreshServerTime();

private:
    // Who holds the selection, as far as the owner changes have told.
    enum class Holder { another, nobody, qt, us, keeper };

    QClipboard* clipboard() const;
    bool qtOwns() const;
    static bool isQtWindow(xcb_window_t window);
    void noteQtContents();
    ClipboardKeeper::Selection keeperSelection() const;
    xcb_atom_t selectionAtom() const;
    void noteOwner(xcb_window_t owner, xcb_timestamp_t time);
    bool isOurKeeper(xcb_window_t owner, xcb_timestamp_t time);
    void noteChange();
    void noteFetched(const QMimeData* data);
    bool isTargetsWindow(xcb_window_t requestor) const;
    void syncWithServer();
    void handToKeeper(const QList<PasteboardSnapshot::Entry>& targets, quint32 time);
    void dismissStandby();
    std::optional<ClipboardKeeper::Kept> heldByQt();

    QClipboard::Mode m_mode;
    std::unique_ptr<X11SelectionOwner> m_owner;
    Holder m_holder = Holder::another;
    // What we serve while the holder is us; once our keeper serves it, it is the keeper's alone.
    PasteboardSnapshot m_restored;
    // Qt's window that holds the selection, and the contents it serves there.
    xcb_window_t m_qtWindow = XCB_NONE;
    QPointer<QMimeData> m_qtContents;
    // A keeper that holds what the next restore puts back, and that contents.
    qint64 m_standby = 0;
    PasteboardSnapshot m_safe;
    // The time of the ownership our last keeper carries on, which it takes the selection as of.
    xcb_timestamp_t m_keeperTime = XCB_CURRENT_TIME;
    quint64 m_changeCount = 0;
    CancellationSource m_change;
    const QMimeData* m_written = nullptr;
    bool m_fetched = false;
    // The client of the window in front at the write, and its process (0 when unknown): the
    // target of the paste.
    quint32 m_targetClient = 0;
    qint32 m_targetProcess = 0;
    // The requestor of the selection request that Qt is serving, if that is one for our text.
    xcb_window_t m_requestor = XCB_NONE;
};
