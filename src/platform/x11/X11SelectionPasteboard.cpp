#include "X11SelectionPasteboard.h"

#include "X11SelectionReader.h"
#include "X11Windows.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSet>
#include <qpa/qplatformnativeinterface.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QString plainText = QStringLiteral("text/plain");

// Tells when a client asks for the text, which on X11 is when the paste actually happens.
class FetchWatchingMimeData final : public QMimeData {
public:
    explicit FetchWatchingMimeData(std::function<void(const QMimeData*)> onFetch)
        : m_onFetch(std::move(onFetch)) {}

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType.startsWith(plainText) && m_onFetch)
            m_onFetch(this);
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::function<void(const QMimeData*)> m_onFetch;
};

} // namespace

X11SelectionPasteboard::X11SelectionPasteboard(QClipboard::Mode mode, QObject* parent)
    : QObject(parent)
    , m_mode(mode) {
    connect(clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode changed) {
        if (changed == m_mode && !owns()) {
            ++m_changeCount;
            m_written = nullptr;
        }
    });
}

QClipboard* X11SelectionPasteboard::clipboard() const {
    return QGuiApplication::clipboard();
}

// QClipboard takes a selection with the last time it heard from the X server. When another
// client took the selection after that moment, the server ignores the request (and QClipboard
// still believes it owns the selection): give Qt the server's current time first.
void X11SelectionPasteboard::refreshServerTime() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen)
        return;
    const auto timestamp =
        xcb_timestamp_t(quintptr(native->nativeResourceForScreen("gettimestamp", screen)));
    using SetAppTime = void (*)(QScreen*, xcb_timestamp_t);
    // The plugin hands every screen function out under one generic type.
    auto setAppTime = reinterpret_cast<SetAppTime>(
        reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime")));
    if (timestamp != XCB_CURRENT_TIME && setAppTime)
        setAppTime(screen, timestamp);
}

bool X11SelectionPasteboard::owns() const {
    return m_mode == QClipboard::Selection ? clipboard()->ownsSelection()
                                           : clipboard()->ownsClipboard();
}

bool X11SelectionPasteboard::isPseudoFormat(const QString& format) {
    // The selection protocol's own targets, the ICCCM's requests about the owner, and the
    // conversions Qt offers on its own.
    static const QSet<QString> pseudo = {
        QStringLiteral("TARGETS"),
        QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),
        QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),
        QStringLiteral("LENGTH"),
        QStringLiteral("LIST_LENGTH"),
        QStringLiteral("HOSTNAME"),
        QStringLiteral("IP_ADDRESS"),
        QStringLiteral("USER"),
        QStringLiteral("CLASS"),
        QStringLiteral("NAME"),
        QStringLiteral("CLIENT_WINDOW"),
        QStringLiteral("OWNER_OS"),
        QStringLiteral("PROCESS"),
        QStringLiteral("TASK"),
        QStringLiteral("application/x-qt-image"),
    };
    return pseudo.contains(format);
}

xcb_atom_t X11SelectionPasteboard::selectionAtom() const {
    static const xcb_atom_t clipboard = X11Windows::atom("CLIPBOARD");
    return m_mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : clipboard;
}

PasteboardSnapshot X11SelectionPasteboard::snapshot() {
    PasteboardSnapshot snapshot;
    QList<PasteboardSnapshot::Entry> entries;
    if (owns()) {
        const QMimeData* data = clipboard()->mimeData(m_mode);
        if (!data)
            return snapshot;
        for (const QString& format : data->formats())
            entries.append({format, data->data(format)});
        snapshot.items.append(entries);
        return snapshot;
    }
    X11SelectionReader& reader = X11SelectionReader::shared();
    const std::optional<QList<QByteArray>> targets = reader.targets(selectionAtom());
    if (!targets)
        return snapshot;
    QSet<QString> seen;
    for (const QByteArray& target : *targets) {
        const QString type = QString::fromLatin1(target);
        if (isPseudoFormat(type) || seen.contains(type))
            continue;
        seen.insert(type);
        if (const std::optional<QByteArray> data = reader.read(selectionAtom(), target))
            entries.append({type, *data});
        else if (reader.timedOut())
            break; // an owner that does not answer would make every further target wait too
    }
    snapshot.items.append(entries);
    return snapshot;
}

namespace {

// The text targets that Qt serves, all of them, from one "text/plain" format.
const QStringList textTargets = {
    QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"),
    QStringLiteral("text/plain"),  QStringLiteral("STRING"),
    QStringLiteral("TEXT"),        QStringLiteral("COMPOUND_TEXT"),
};

std::optional<QByteArray> utf8Text(const QList<PasteboardSnapshot::Entry>& entries) {
    for (const QString& target : textTargets.mid(0, 3)) {
        for (const PasteboardSnapshot::Entry& entry : entries) {
            if (entry.type == target)
                return entry.data;
        }
    }
    for (const PasteboardSnapshot::Entry& entry : entries) {
        if (entry.type == QLatin1String("STRING"))
            return QString::fromLatin1(entry.data).toUtf8();
    }
    return std::nullopt;
}

} // namespace

void X11SelectionPasteboard::restore(const PasteboardSnapshot& snapshot) {
    m_written = nullptr;
    refreshServerTime();
    if (snapshot.items.isEmpty()) {
        clipboard()->clear(m_mode);
        return;
    }
    auto* data = new QMimeData;
    const QList<PasteboardSnapshot::Entry>& entries = snapshot.items.constFirst();
    for (const PasteboardSnapshot::Entry& entry : entries) {
        if (!textTargets.contains(entry.type))
            data->setData(entry.type, entry.data);
    }
    if (const std::optional<QByteArray> text = utf8Text(entries))
        data->setData(plainText, *text);
    clipboard()->setMimeData(data, m_mode);
}

void X11SelectionPasteboard::writeText(const QString& text,
                                       const QList<PasteboardSnapshot::Entry>& markers) {
    auto* data =
        new FetchWatchingMimeData([this](const QMimeData* fetched) { noteFetched(fetched); });
    data->setText(text);
    for (const PasteboardSnapshot::Entry& marker : markers)
        data->setData(marker.type, marker.data);
    m_fetched = false;
    refreshServerTime();
    clipboard()->setMimeData(data, m_mode);
    m_written = data;
}

void X11SelectionPasteboard::noteFetched(const QMimeData* data) {
    if (data == m_written)
        m_fetched = true;
}

bool X11SelectionPasteboard::wasTextFetched() const {
    return m_written && m_fetched && owns();
}

std::optional<QString> X11SelectionPasteboard::string() {
    if (owns()) {
        const QMimeData* data = clipboard()->mimeData(m_mode);
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text();
    }
    X11SelectionReader& reader = X11SelectionReader::shared();
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
        if (const std::optional<QByteArray> text = reader.read(selectionAtom(), target))
            return QString::fromUtf8(*text);
    }
    if (const std::optional<QByteArray> text = reader.read(selectionAtom(), "STRING"))
        return QString::fromLatin1(*text);
    return std::nullopt;
}

qint32 X11SelectionPasteboard::ownerProcessIdentifier() {
    xcb_connection_t* c = X11Windows::connection();
    if (!c)
        return 0;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selectionAtom()), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_NONE)
        return 0;
    return X11Windows::processOfWindow(owner->owner);
}
