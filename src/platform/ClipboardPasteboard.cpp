/*
 * Saves, replaces and restores one X11 selection through QClipboard, and follows who owns it. A
 * caller can take a snapshot, write its text, wait until that text is fetched, then restore, and
 * use the change count to notice that another client has copied something meanwhile. m_written
 * ties the fetched flag to the latest write; the clipboard owns that object and may delete it, so
 * the pointer is compared and never dereferenced.
 */
#include "ClipboardPasteboard.h"

#include "X11Windows.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QSet>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QString plainText = QStringLiteral("text/plain");

// Tells when a client asks for the text, which on X11 is when the paste actually happens.
class FetchWatchingMimeData final : public QMimeData {
public:
    explicit FetchWatchingMimeData(std::function<void(const QMimeData*)> onFetch)
        : m_onFetch(std::move(onFetch))
    {
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        // The prefix also matches variants such as "text/plain;charset=utf-8". Requests for the
        // markers' own types do not count as a paste unless they start the same way.
        if (mimeType.startsWith(plainText) && m_onFetch)
            m_onFetch(this);
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::function<void(const QMimeData*)> m_onFetch;
};

} // namespace

ClipboardPasteboard::ClipboardPasteboard(QClipboard::Mode mode, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
{
    // QClipboard emits this for every mode and for our own writes too, hence both tests: our
    // writeText leaves a count of 4 alone, another client's copy makes it 5. Forgetting m_written
    // then makes wasTextFetched false.
    connect(clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode changed) {
        if (changed == m_mode && !owns()) {
            ++m_changeCount;
            m_written = nullptr;
        }
    });
}

QClipboard* ClipboardPasteboard::clipboard() const
{
    return QGuiApplication::clipboard();
}

bool ClipboardPasteboard::owns() const
{
    return m_mode == QClipboard::Selection ? clipboard()->ownsSelection()
                                           : clipboard()->ownsClipboard();
}

bool ClipboardPasteboard::isPseudoFormat(const QString& format)
{
    // If these were saved, restore would offer them back as if they were contents.
    static const QSet<QString> pseudo = {
        QStringLiteral("TARGETS"),          QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),        QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),           QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),  QStringLiteral("application/x-qt-image"),
    };
    return pseudo.contains(format);
}

// The bytes are copied at once, as the mime data belongs to the clipboard and its source may go
// away. TARGETS, text/plain, text/html, text/plain gives two entries, in the order first seen.
// With nothing on the clipboard the snapshot has no item, which restore turns into a clear.
PasteboardSnapshot ClipboardPasteboard::snapshot()
{
    PasteboardSnapshot snapshot;
    const QMimeData* data = clipboard()->mimeData(m_mode);
    if (!data)
        return snapshot;
    const QStringList formats = data->formats();
    if (formats.isEmpty())
        return snapshot;
    QSet<QString> seen;
    QList<PasteboardSnapshot::Entry> entries;
    for (const QString& format : formats) {
        if (isPseudoFormat(format) || seen.contains(format))
            continue;
        seen.insert(format);
        entries.append({format, data->data(format)});
    }
    snapshot.items.append(entries);
    return snapshot;
}

void ClipboardPasteboard::restore(const PasteboardSnapshot& snapshot)
{
    // Forgotten first, so that a paste of the restored contents is not taken for a fetch of our
    // text.
    m_written = nullptr;
    if (snapshot.items.isEmpty()) {
        clipboard()->clear(m_mode);
        return;
    }
    auto* data = new QMimeData;
    // One item is enough: a selection holds a single set of formats, and snapshot stores no more
    // than one.
    for (const PasteboardSnapshot::Entry& entry : snapshot.items.constFirst())
        data->setData(entry.type, entry.data);
    clipboard()->setMimeData(data, m_mode);
}

void ClipboardPasteboard::writeText(const QString& text,
                                    const QList<PasteboardSnapshot::Entry>& markers)
{
    auto* data = new FetchWatchingMimeData([this](const QMimeData* fetched) { noteFetched(fetched); });
    data->setText(text);
    for (const PasteboardSnapshot::Entry& marker : markers)
        data->setData(marker.type, marker.data);
    // Cleared before the new data is published, so a fetch of the previous text is not credited to
    // this one.
    m_fetched = false;
    // The clipboard takes ownership of data here.
    clipboard()->setMimeData(data, m_mode);
    m_written = data;
}

void ClipboardPasteboard::noteFetched(const QMimeData* data)
{
    // An object from an earlier write may still be asked for its text; only the latest counts.
    if (data == m_written)
        m_fetched = true;
}

bool ClipboardPasteboard::wasTextFetched() const
{
    return m_written && m_fetched && owns();
}

// No value means there is no text at all; text that is present but empty comes back as an empty
// string.
std::optional<QString> ClipboardPasteboard::string()
{
    const QMimeData* data = clipboard()->mimeData(m_mode);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

// Returns 0 without an X11 connection, without a reply or when nobody owns the selection.
qint32 ClipboardPasteboard::ownerProcessIdentifier()
{
    xcb_connection_t* c = X11Windows::connection();
    if (!c)
        return 0;
    // PRIMARY is an atom predefined by the protocol, while CLIPBOARD has to be looked up by name.
    const xcb_atom_t selection =
        m_mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : X11Windows::atom("CLIPBOARD");
    // xcb allocates replies with malloc, so they go back through free, not delete.
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_NONE)
        return 0;
    return X11Windows::processOfWindow(owner->owner);
}
