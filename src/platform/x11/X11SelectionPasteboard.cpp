#include "X11SelectionPasteboard.h"

#include "ClipboardKeeper.h"
#include "Logging.h"
#include "SystemClock.h"
#include "X11SelectionOwner.h"
#include "X11SelectionReader.h"
#include "X11Windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QScreen>
#include <QSet>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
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
    , m_mode(mode)
    , m_owner(std::make_unique<X11SelectionOwner>(mode == QClipboard::Selection
                                                      ? QByteArrayLiteral("PRIMARY")
                                                      : QByteArrayLiteral("CLIPBOARD"),
                                                  true)) {
    connect(m_owner.get(), &X11SelectionOwner::ownerChanged, this,
            &X11SelectionPasteboard::noteOwner);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
    if (QClipboard* qt = clipboard()) {
        connect(qt, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == m_mode)
                noteQtContents();
        });
    }
}

X11SelectionPasteboard::~X11SelectionPasteboard() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

// Qt serves a selection request right after the filters have seen it, and reads our text for it
// then: the requestor noted here is the one that fetches. Any other event ends the request.
bool X11SelectionPasteboard::nativeEventFilter(const QByteArray& eventType, void* message,
                                               qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    m_requestor = XCB_NONE;
    if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST && m_written) {
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (request->owner == m_qtWindow && request->selection == selectionAtom())
            m_requestor = request->requestor;
    }
    return false;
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

bool X11SelectionPasteboard::qtOwns() const {
    return m_mode == QClipboard::Selection ? clipboard()->ownsSelection()
                                           : clipboard()->ownsClipboard();
}

// The windows that Qt's connection made carry its resource base in their ids.
bool X11SelectionPasteboard::isQtWindow(xcb_window_t window) {
    xcb_connection_t* c = X11Windows::connection();
    if (!c || window == XCB_NONE)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Qt tells of a selection it takes from within the call that takes it, while its idea that it
// holds the selection is fresh; later that idea clears only in the event loop, and what Qt hands
// out then may be another client's contents, read from it on demand.
void X11SelectionPasteboard::noteQtContents() {
    m_qtContents = qtOwns() ? const_cast<QMimeData*>(clipboard()->mimeData(m_mode)) : nullptr;
}

ClipboardKeeper::Selection X11SelectionPasteboard::keeperSelection() const {
    return m_mode == QClipboard::Selection ? ClipboardKeeper::Selection::primary
                                           : ClipboardKeeper::Selection::clipboard;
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

void X11SelectionPasteboard::noteOwner(xcb_window_t owner, xcb_timestamp_t time) {
    if (owner != XCB_NONE && owner == m_owner->window()) {
        m_holder = Holder::us;
    } else if (isQtWindow(owner)) {
        m_holder = Holder::qt;
        m_qtWindow = owner;
    } else if (owner == XCB_NONE) {
        m_holder = Holder::nobody;
    } else if (isOurKeeper(owner, time)) {
        m_holder = Holder::keeper;
        // The keeper serves it from now on: the copy we served it with goes.
        m_restored = {};
    } else {
        m_holder = Holder::another;
        noteChange();
    }
}

// Our keeper takes the selection over as of the time of our restore, which no other client
// uses. Its change may come in late: after our next write, once it has lost the selection again
// and gone.
bool X11SelectionPasteboard::isOurKeeper(xcb_window_t owner, xcb_timestamp_t time) {
    if (time == XCB_CURRENT_TIME || time != m_keeperTime)
        return false;
    return m_owner->isKeeperWindow(owner, QCoreApplication::applicationPid()).value_or(true);
}

void X11SelectionPasteboard::noteChange() {
    // Nothing of ours is on the selection any more, and no restore is to come.
    dismissStandby();
    ++m_changeCount;
    m_written = nullptr;
    std::exchange(m_change, CancellationSource()).cancel();
}

// Brings the holder up to date with the server: the owner changes that happened before the
// round trip are in by its end.
void X11SelectionPasteboard::syncWithServer() {
    (void)m_owner->currentOwner();
    m_owner->handleEvents();
}

// Plain-text targets are read first, so that a snapshot cut short by slow pictures keeps them.
bool X11SelectionPasteboard::isPlainTextTarget(const QString& target) {
    static const QSet<QString> text = {
        QStringLiteral("UTF8_STRING"),   QStringLiteral("STRING"),     QStringLiteral("TEXT"),
        QStringLiteral("COMPOUND_TEXT"), QStringLiteral("text/plain"),
    };
    return text.contains(target) || target.startsWith(QLatin1String("text/plain;"));
}

QCoro::Task<std::optional<PasteboardSnapshot>> X11SelectionPasteboard::snapshot() {
    syncWithServer();
    switch (m_holder) {
    case Holder::us:
        // A copy: QCoro moves from whatever lvalue a coroutine returns.
        co_return std::optional<PasteboardSnapshot>(m_restored);
    case Holder::nobody:
        co_return PasteboardSnapshot{};
    case Holder::qt:
        if (const QMimeData* data = qtOwns() ? clipboard()->mimeData(m_mode) : nullptr)
            co_return PasteboardSnapshot{{targetsOf(*data)}};
        break;
    case Holder::keeper:
    case Holder::another:
        break;
    }
    // Each target has a bound of its own, and the whole snapshot one too: a target not read in
    // time is left out, and the others are kept.
    const Clock::TimePoint deadline = SystemClock::shared().now() + snapshotTimeout;
    X11SelectionReader& reader = X11SelectionReader::shared();
    const xcb_atom_t selection = selectionAtom();
    const std::optional<QList<QByteArray>> offered = co_await reader.targets(selection, deadline);
    if (!offered) {
        qCInfo(lcClipboard) << "The clipboard's owner did not say what it holds in time";
        co_return std::nullopt;
    }
    QStringList types;
    for (const QByteArray& target : *offered) {
        const QString type = QString::fromLatin1(target);
        if (!isPseudoFormat(type) && !types.contains(type))
            types.append(type);
    }
    if (types.isEmpty())
        co_return PasteboardSnapshot{};
    QStringList order = types;
    std::stable_partition(order.begin(), order.end(), isPlainTextTarget);
    QHash<QString, QByteArray> read;
    QStringList late;
    for (const QString& type : std::as_const(order)) {
        if (SystemClock::shared().now() >= deadline) {
            late.append(type);
            continue;
        }
        if (const std::optional<QByteArray> data =
                co_await reader.read(selection, type.toLatin1(), deadline))
            read.insert(type, *data);
        else
            late.append(type);
    }
    if (!late.isEmpty())
        qCDebug(lcClipboard) << "Formats of the clipboard left out, refused or too slow:" << late;
    if (read.isEmpty()) {
        qCInfo(lcClipboard) << "Nothing of the clipboard could be read in time";
        co_return std::nullopt;
    }
    QList<PasteboardSnapshot::Entry> entries;
    for (const QString& type : std::as_const(types)) {
        if (const auto data = read.constFind(type); data != read.cend())
            entries.append({type, *data});
    }
    co_return PasteboardSnapshot{{entries}};
}

namespace {

// The text a client asking for text gets: UTF-8 where the owner offers it, else Latin-1.
std::optional<QString> textOf(const QList<PasteboardSnapshot::Entry>& entries) {
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"}) {
        for (const PasteboardSnapshot::Entry& entry : entries) {
            if (entry.type == QLatin1String(target))
                return QString::fromUtf8(entry.data);
        }
    }
    for (const PasteboardSnapshot::Entry& entry : entries) {
        if (entry.type == QLatin1String("STRING"))
            return QString::fromLatin1(entry.data);
    }
    return std::nullopt;
}

} // namespace

QList<PasteboardSnapshot::Entry> X11SelectionPasteboard::targetsOf(const QMimeData& data) {
    QList<PasteboardSnapshot::Entry> targets;
    for (const QString& format : data.formats()) {
        if (isPseudoFormat(format))
            continue;
        const QByteArray bytes = data.data(format);
        targets.append({format, bytes});
        // Qt serves its plain text under the ICCCM's text targets too, Latin-1 where it says so.
        if (format == plainText) {
            const QByteArray latin1 = QString::fromUtf8(bytes).toLatin1();
            targets.append({QStringLiteral("UTF8_STRING"), bytes});
            targets.append({QStringLiteral("STRING"), latin1});
            targets.append({QStringLiteral("TEXT"), latin1});
        }
    }
    return targets;
}

void X11SelectionPasteboard::restore(const PasteboardSnapshot& snapshot) {
    m_written = nullptr;
    // The server's time now, after any chord we sent: a target that answers one late takes the
    // selection as of its key's time, which the server then refuses (unless both fall within the
    // same millisecond).
    const xcb_timestamp_t time = m_owner->serverTime();
    // An X11 selection holds one item: a first item without data leaves it as empty as none.
    const QList<PasteboardSnapshot::Entry> targets =
        snapshot.items.isEmpty() ? QList<PasteboardSnapshot::Entry>{} : snapshot.items.first();
    if (targets.isEmpty()) {
        dismissStandby();
        m_owner->clear(time);
        m_holder = Holder::nobody;
        m_restored = {};
        return;
    }
    if (!m_owner->take(targets, time)) {
        qCWarning(lcClipboard) << "The clipboard could not be put back: the X server gave it to"
                               << "another client";
        dismissStandby();
        return;
    }
    m_holder = Holder::us;
    m_restored = {{targets}};
    m_keeperTime = time;
    handToKeeper(targets, time);
}

qsizetype X11SelectionPasteboard::bytesHeld() const {
    qsizetype bytes = m_owner->bytesHeld() + ClipboardKeeper::bytesOnTheirWay();
    for (const PasteboardSnapshot* kept : {&m_restored, &m_safe}) {
        for (const QList<PasteboardSnapshot::Entry>& item : kept->items) {
            for (const PasteboardSnapshot::Entry& entry : item)
                bytes += entry.data.size();
        }
    }
    return bytes;
}

void X11SelectionPasteboard::keepSafe(const PasteboardSnapshot& snapshot) {
    dismissStandby();
    // Nobody holds an empty clipboard, which is what our end would leave anyway.
    if (snapshot.items.isEmpty() || snapshot.items.first().isEmpty())
        return;
    m_standby = ClipboardKeeper::standBy({keeperSelection(), 0, 0, snapshot.items.first()});
    if (m_standby != 0)
        m_safe = snapshot;
}

// The keeper that already holds these contents takes over; else a new one comes.
void X11SelectionPasteboard::handToKeeper(const QList<PasteboardSnapshot::Entry>& targets,
                                          quint32 time) {
    if (m_standby != 0 && !m_safe.items.isEmpty() && m_safe.items.first() == targets) {
        ClipboardKeeper::takeOverNow(std::exchange(m_standby, 0), time, m_owner->window());
        m_safe = {};
        return;
    }
    dismissStandby();
    ClipboardKeeper::start({{keeperSelection(), time, m_owner->window(), targets}});
}

void X11SelectionPasteboard::dismissStandby() {
    if (m_standby != 0)
        ClipboardKeeper::dismiss(std::exchange(m_standby, 0));
    m_safe = {};
}

qint64 X11SelectionPasteboard::handOver(const QList<X11SelectionPasteboard*>& pasteboards) {
    QList<ClipboardKeeper::Kept> held;
    for (X11SelectionPasteboard* pasteboard : pasteboards) {
        if (std::optional<ClipboardKeeper::Kept> kept = pasteboard->heldByQt())
            held.append(std::move(*kept));
    }
    return ClipboardKeeper::handOver(held);
}

// Qt's own contents, never what Qt would read from whoever holds the selection now.
std::optional<ClipboardKeeper::Kept> X11SelectionPasteboard::heldByQt() {
    syncWithServer();
    if (m_holder != Holder::qt || !m_qtContents)
        return std::nullopt;
    ClipboardKeeper::Kept kept{keeperSelection(), 0, m_qtWindow, targetsOf(*m_qtContents)};
    if (kept.targets.isEmpty())
        return std::nullopt;
    return kept;
}

void X11SelectionPasteboard::writeText(const QString& text,
                                       const QList<PasteboardSnapshot::Entry>& markers) {
    auto* data =
        new FetchWatchingMimeData([this](const QMimeData* fetched) { noteFetched(fetched); });
    data->setText(text);
    for (const PasteboardSnapshot::Entry& marker : markers)
        data->setData(marker.type, marker.data);
    m_fetched = false;
    // The paste goes to the window in front: a fetch by its client is the paste.
    const xcb_window_t front = X11Windows::activeWindow();
    m_targetClient = X11Windows::clientOfWindow(front);
    m_targetProcess = X11Windows::processOfWindow(front);
    refreshServerTime();
    clipboard()->setMimeData(data, m_mode);
    m_written = data;
    // Qt's window, learnt on Qt's connection once its request is through, so that the owner
    // change it makes is known as ours when it comes.
    xcb_connection_t* c = X11Windows::connection();
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        c ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selectionAtom()), nullptr)
          : nullptr,
        &std::free);
    if (owner && qtOwns()) {
        m_qtWindow = owner->owner;
        m_holder = Holder::qt;
    } else {
        qCWarning(lcClipboard) << "The X server did not give us the clipboard for the paste";
    }
}

// Qt reads our data for our own calls too: only a client's request counts, and only the target's.
// Other clients (a clipboard-history tool reads every new clipboard at once) are served all the
// same.
void X11SelectionPasteboard::noteFetched(const QMimeData* data) {
    const xcb_window_t requestor = std::exchange(m_requestor, XCB_NONE);
    if (data != m_written || m_fetched || requestor == XCB_NONE)
        return;
    if (!isTargetsWindow(requestor)) {
        qCDebug(lcClipboard) << "Another client than the target fetched the pasted text";
        return;
    }
    m_fetched = true;
    std::exchange(m_change, CancellationSource()).cancel();
}

// The target's client, or another client of its process. When the window in front could not be
// told apart, any fetch counts.
bool X11SelectionPasteboard::isTargetsWindow(xcb_window_t requestor) const {
    if (m_targetClient == 0 && m_targetProcess == 0)
        return true;
    if (m_targetClient != 0 && X11Windows::clientOfWindow(requestor) == m_targetClient)
        return true;
    return m_targetProcess != 0 && X11Windows::processOfWindow(requestor) == m_targetProcess;
}

bool X11SelectionPasteboard::wasTextFetched() const {
    return m_written && m_fetched && qtOwns();
}

std::optional<QString> X11SelectionPasteboard::string() {
    syncWithServer();
    switch (m_holder) {
    case Holder::us:
        return m_restored.items.isEmpty() ? std::nullopt : textOf(m_restored.items.first());
    case Holder::nobody:
        return std::nullopt;
    case Holder::qt:
        if (const QMimeData* data = qtOwns() ? clipboard()->mimeData(m_mode) : nullptr)
            return data->hasText() ? std::optional<QString>(data->text()) : std::nullopt;
        break;
    case Holder::keeper:
    case Holder::another:
        break;
    }
    X11SelectionReader& reader = X11SelectionReader::shared();
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
        if (const std::optional<QByteArray> text = reader.readNow(selectionAtom(), target))
            return QString::fromUtf8(*text);
    }
    if (const std::optional<QByteArray> text = reader.readNow(selectionAtom(), "STRING"))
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
