#pragma once

#include "Clock.h"
#include "Pasteboard.h"
#include "PasteboardTextTransferring.h"

#include <QStringList>

#include <chrono>

class KeystrokeSending;

// The clipboard road: synthetic copy and paste through the X11 CLIPBOARD (and, for terminals, the
// PRIMARY selection), with the user's contents put back afterwards.
class PasteboardTextTransfer final : public PasteboardTextTransferring {
public:
    static constexpr std::chrono::milliseconds copyTimeout{400};
    // A paste never restores earlier than this after the chord...
    static constexpr std::chrono::milliseconds restoreDelay{500};
    // ...nor later than this when the target never fetches the pasted text.
    static constexpr std::chrono::milliseconds restoreCap{3000};
    static constexpr std::chrono::milliseconds modifierWait{150};
    static constexpr std::chrono::milliseconds pollInterval{10};

    static const QStringList markerTypes;
    static const QString sourceType;
    static const QString passwordManagerHintType;

    PasteboardTextTransfer(Pasteboard& clipboard, Pasteboard& primary, KeystrokeSending& keystrokes,
                           Clock& clock);

    QCoro::Task<Result<QString, SelectionError>> copySelection() override;
    QCoro::Task<Result<void, SelectionError>> paste(QString text,
                                                    TargetCheck stillInFront) override;
    QCoro::Task<Result<QString, SelectionError>>
    copyTerminalSelection(qint32 processIdentifier) override;
    QCoro::Task<Result<void, SelectionError>> pasteIntoTerminal(QString text,
                                                                TargetCheck stillInFront) override;

    // The entries that travel beside the pasted text: the marker types with empty data, the
    // source, and the hint that keeps clipboard histories from recording it.
    static QList<PasteboardSnapshot::Entry> pastedItemMarkers();

    // For quitting: puts back at once what a copy or a paste under way still has to restore. A
    // copy whose chord has gone restores even when the target has not answered it yet: it may
    // still, after we are gone.
    void restorePendingNow();

private:
    struct PendingRestore {
        // A copy restores once the target has changed the clipboard, a paste as long as nothing
        // else has since our write.
        enum class When { changed, unchanged };

        Pasteboard* pasteboard;
        PasteboardSnapshot saved;
        quint64 changeCount;
        When when;
        // The copy's chord has gone out: its target may answer it whenever it gets to it.
        bool chordSent = false;
    };

    void restorePending(bool quitting);

    QCoro::Task<void> waitUntilFetched(Clock::TimePoint chordTime, QList<Pasteboard*> pasteboards,
                                       QList<quint64> counts);

    Pasteboard& m_clipboard;
    Pasteboard& m_primary;
    KeystrokeSending& m_keystrokes;
    Clock& m_clock;
    QList<PendingRestore> m_pending;
};
