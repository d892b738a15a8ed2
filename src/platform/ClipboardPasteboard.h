#pragma once

#include "Pasteboard.h"

#include <QClipboard>
#include <QObject>

// One X11 selection (CLIPBOARD, or PRIMARY for terminals) through QClipboard. "Changed" means
// another client became the owner after our last write; "fetched" means a client asked us for
// the text we wrote.
class ClipboardPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT

public:
    explicit ClipboardPasteboard(QClipboard::Mode mode, QObject* parent = nullptr);

    PasteboardSnapshot snapshot() override;
    void restore(const PasteboardSnapshot& snapshot) override;
    void writeText(const QString& text, const QList<PasteboardSnapshot::Entry>& markers) override;
    quint64 changeCount() const override { return m_changeCount; }
    std::optional<QString> string() override;
    bool wasTextFetched() const override;
    qint32 ownerProcessIdentifier() override;

    // Formats that Qt lists for another owner without their being data of the owner's: the
    // selection protocol's own targets and the image conversions Qt offers on its own.
    static bool isPseudoFormat(const QString& format);

private:
    QClipboard* clipboard() const;
    bool owns() const;
    void noteFetched(const QMimeData* data);

    QClipboard::Mode m_mode;
    quint64 m_changeCount = 0;
    const QMimeData* m_written = nullptr;
    bool m_fetched = false;
};
