#pragma once

#include "CancellationToken.h"
#include "PasteboardSnapshot.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// One system clipboard (the X11 CLIPBOARD, or the PRIMARY selection). Main thread only. A
// snapshot waits for another owner without holding the main thread; the text of another owner is
// read with a round trip bounded by a short time-out.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Every real format of the current contents that could be read in time, with its bytes;
    // empty when nobody owns it or the owner offers nothing. None when the owner offers formats
    // but not one of them could be read: that is no empty clipboard.
    virtual QCoro::Task<std::optional<PasteboardSnapshot>> snapshot() = 0;
    // Makes the snapshot's contents current, byte for byte; an empty snapshot empties it.
    virtual void restore(const PasteboardSnapshot& snapshot) = 0;
    // Keeps `snapshot`, what the next restore() is to put back, safe outside this process until
    // that restore or a change: should we end meanwhile, however we end, it comes back.
    virtual void keepSafe(const PasteboardSnapshot& snapshot) = 0;
    // Makes `text` current as plain text, with the extra `markers` entries beside it.
    virtual void writeText(const QString& text,
                           const QList<PasteboardSnapshot::Entry>& markers) = 0;

    // Counts the times another client took the clipboard; our own writes leave it unchanged.
    virtual quint64 changeCount() const = 0;
    // The plain text of the current contents.
    virtual std::optional<QString> string() = 0;
    // Since the last writeText, the application in front at that write has fetched the text
    // (and we still own the clipboard). Other clients' fetches do not count.
    virtual bool wasTextFetched() const = 0;
    // The process of the client that owns the contents; 0 when unknown or nobody owns them.
    virtual qint32 ownerProcessIdentifier() = 0;
    // Cancelled at the next event that may end a wait on this clipboard: a change as
    // changeCount() counts it, or the application in front fetching our text.
    virtual CancellationToken nextChange() = 0;
};
