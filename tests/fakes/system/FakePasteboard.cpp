/*
 * Holds one snapshot as the whole clipboard. restore, writeText and takeOwnership each replace it
 * and clear the fetched flag, so a fetch counts for the latest content alone; of the three,
 * takeOwnership is the one that raises the count and wakes waiters.
 */
#include "FakePasteboard.h"

QCoro::Task<std::optional<PasteboardSnapshot>> FakePasteboard::snapshot() {
    if (unreadable)
        co_return std::nullopt;
    // A copy: QCoro moves from whatever lvalue a coroutine returns.
    co_return std::optional<PasteboardSnapshot>(contents);
}

void FakePasteboard::restore(const PasteboardSnapshot& snapshot) {
    contents = snapshot;
    fetched = false;
    ++restores;
}

void FakePasteboard::writeText(const QString& text,
                               const QList<PasteboardSnapshot::Entry>& markers) {
    contents = textSnapshot(text);
    // Markers join the text's own item; first() is valid because textSnapshot builds exactly one.
    contents.items.first().append(markers);
    fetched = false;
    ++writes;
}

std::optional<QString> FakePasteboard::string() {
    for (const auto& item : std::as_const(contents.items)) {
        for (const auto& entry : item) {
            if (entry.type == QLatin1String("text/plain"))
                return QString::fromUtf8(entry.data);
        }
    }
    return std::nullopt;
}

void FakePasteboard::takeOwnership(const QString& text, qint32 process) {
    contents = textSnapshot(text);
    fetched = false;
    ownerProcess = process;
    ++count;
    wake();
}

void FakePasteboard::fetchText() {
    fetched = true;
    wake();
}

void FakePasteboard::wake() {
    // The fresh source is in place before the old one is cancelled, so a waiter asking for
    // nextChange() during cancel() gets an uncancelled token.
    std::exchange(m_change, CancellationSource()).cancel();
}

PasteboardSnapshot FakePasteboard::textSnapshot(const QString& text) {
    return {{{{QStringLiteral("text/plain"), text.toUtf8()}}}};
}
