#pragma once

#include "Pasteboard.h"

// A clipboard in memory. `takeOwnership` plays another client writing to it; a written text
// counts as fetched once `fetchText` is called. Both wake the waits on nextChange().
class FakePasteboard final : public Pasteboard {
public:
    QCoro::Task<std::optional<PasteboardSnapshot>> snapshot() override;
    void restore(const PasteboardSnapshot& snapshot) override;
    // The test process's memory is all there is to keep it in.
    void keepSafe(const PasteboardSnapshot&) override {}
    void writeText(const QString& text, const QList<PasteboardSnapshot::Entry>& markers) override;
    quint64 changeCount() const override { return count; }
    std::optional<QString> string() override;
    bool wasTextFetched() const override { return fetched; }
    qint32 ownerProcessIdentifier() override { return ownerProcess; }
    CancellationToken nextChange() override { return m_change.token(); }

    // Another client becomes the owner with `text`.
    void takeOwnership(const QString& text, qint32 process = 42);
    void fetchText();
    static PasteboardSnapshot textSnapshot(const QString& text);

    PasteboardSnapshot contents;
    quint64 count = 0;
    bool fetched = false;
    qint32 ownerProcess = 0;
    // The owner answers nothing in time: the snapshot reads nothing.
    bool unreadable = false;
    int restores = 0;
    int writes = 0;

private:
    void wake();
    CancellationSource m_change;
};
