#pragma once

#include "Pasteboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QObject>

#include <chrono>
#include <memory>
#include <xcb/xcb.h>

class X11SelectionOwner;

// One X11 selection (CLIPBOARD, or PRIMARY for terminals). Our text goes out through QClipboard,
// which tells when a client fetches it; only a fetch by the client of the window in front at the
// write counts, since clipboard-history tools fetch every new clipboard at once. Restored contents
// are served target by target with their own bytes, and handed at once to a keeper process that
// serves them on after we are gone; another owner's contents are read target by target exactly as
// it offers them. "Changed" means that a client other than us and our keepers became the owner
// (XFixes tells at once).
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
    void writeText(const QString& text, const QList<PasteboardSnapshot::Entry>& markers) override;
    quint64 changeCount() const override { return m_changeCount; }
    std::optional<QString> string() override;
    bool wasTextFetched() const override;
    qint32 ownerProcessIdentifier() override;
    CancellationToken nextChange() override { return m_change.token(); }

    // Notes which client asks for our text while Qt serves the request.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Targets that are no data of the owner's: the selection protocol's own, the ICCCM's
    // requests about the owner, and conversions Qt offers on its own.
    static bool isPseudoFormat(const QString& format);
    // The X targets that Qt serves for `data`, with their bytes, as another client reads them.
    static QList<PasteboardSnapshot::Entry> targetsOf(const QMimeData& data);
    // UTF8_STRING, STRING, TEXT, COMPOUND_TEXT, text/plain and its charsets.
    static bool isPlainTextTarget(const QString& target);

private:
    // Who holds the selection, as far as the owner changes have told.
    enum class Holder { another, nobody, qt, us, keeper };

    QClipboard* clipboard() const;
    bool qtOwns() const;
    static void refreshServerTime();
    xcb_atom_t selectionAtom() const;
    void noteOwner(xcb_window_t owner, xcb_timestamp_t time);
    bool isOurKeeper(xcb_window_t owner, xcb_timestamp_t time);
    void noteChange();
    void noteFetched(const QMimeData* data);
    bool isTargetsWindow(xcb_window_t requestor) const;
    void syncWithServer();
    void handToKeeper(const QList<PasteboardSnapshot::Entry>& targets, quint32 time);

    QClipboard::Mode m_mode;
    std::unique_ptr<X11SelectionOwner> m_owner;
    Holder m_holder = Holder::another;
    // What we and our keeper serve while the holder is us or the keeper.
    PasteboardSnapshot m_restored;
    xcb_window_t m_qtWindow = XCB_NONE;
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
