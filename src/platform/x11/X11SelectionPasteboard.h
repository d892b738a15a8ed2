#pragma once

#include "Pasteboard.h"

#include <QClipboard>
#include <QObject>

#include <xcb/xcb.h>

// One X11 selection (CLIPBOARD, or PRIMARY for terminals): our own contents through QClipboard,
// another owner's read target by target exactly as it offers them. "Changed" means
// another client became the owner after our last write; "fetched" means a client asked us for
// the text we wrote.
class X11SelectionPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT

public:
    explicit X11SelectionPasteboard(QClipboard::Mode mode, QObject* parent = nullptr);

    PasteboardSnapshot snapshot() override;
    void restore(const PasteboardSnapshot& snapshot) override;
    void writeText(const QString& text, const QList<PasteboardSnapshot::Entry>& markers) override;
    quint64 changeCount() const override { return m_changeCount; }
    std::optional<QString> string() override;
    bool wasTextFetched() const override;
    qint32 ownerProcessIdentifier() override;

    // Targets that are no data of the owner's: the selection protocol's own, the ICCCM's
    // requests about the owner, and conversions Qt offers on its own.
    static bool isPseudoFormat(const QString& format);

private:
    QClipboard* clipboard() const;
    bool owns() const;
    static void refreshServerTime();
    xcb_atom_t selectionAtom() const;
    void noteFetched(const QMimeData* data);

    QClipboard::Mode m_mode;
    quint64 m_changeCount = 0;
    const QMimeData* m_written = nullptr;
    bool m_fetched = false;
};
