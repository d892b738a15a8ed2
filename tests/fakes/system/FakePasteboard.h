#pragma once

#include "Pasteboard.h"

// A clipboard in memory. `takeOwnership` plays another client writing to it; a written text
// counts as fetched once `fetchText` is called.
class FakePasteboard final : public Pasteboard {
public:
    PasteboardSnapshot snapshot() override { return contents; }
    void restore(const PasteboardSnapshot& snapshot) override;
    void writeText(const QString& text, const QList<PasteboardSnapshot::Entry>& markers) override;
    quint64 changeCount() const override { return count; }
    std::optional<QString> string() override;
    bool wasTextFetched() const override { return fetched; }
    qint32 ownerProcessIdentifier() override { return ownerProcess; }

    // Another client becomes the owner with `text` (and, when given, a second format).
    void takeOwnership(const QString& text, qint32 process = 42);
    void fetchText() { fetched = true; }
    static PasteboardSnapshot textSnapshot(const QString& text);

    PasteboardSnapshot contents;
    quint64 count = 0;
    bool fetched = false;
    qint32 ownerProcess = 0;
    int restores = 0;
    int writes = 0;
};
