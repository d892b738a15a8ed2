#include "AtspiFocusedText.h"

#include "AtspiTextEdit.h"
#include "Logging.h"
#include "SelectionSplice.h"
#include "TextOffsets.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <array>

// libatspi's headers use `signals` as a name.
#undef signals
#include <atspi/atspi.h>
#include <unistd.h>

// A limit on the time a whole look-up may spend in the other application: each request waits at
// most what is left of it.
class AtspiLookupBudget {
public:
    explicit AtspiLookupBudget(int milliseconds)
        : m_deadline(milliseconds) {}
    ~AtspiLookupBudget() {
        atspi_set_timeout(AtspiFocusedText::timeoutMs, AtspiFocusedText::timeoutMs);
    }
    AtspiLookupBudget(const AtspiLookupBudget&) = delete;
    AtspiLookupBudget& operator=(const AtspiLookupBudget&) = delete;

    // False once the time is spent; otherwise the next request waits at most what is left.
    bool next() {
        const qint64 left = m_deadline.remainingTime();
        if (left <= 0)
            return false;
        atspi_set_timeout(int(left), int(left));
        ++m_requests;
        return true;
    }
    int requests() const { return m_requests; }

private:
    QDeadlineTimer m_deadline;
    int m_requests = 0;
};

namespace {

// One held reference to a GObject; copies hold their own.
template<typename T> class GRef {
public:
    GRef() = default;
    // Takes over a reference that the caller owned.
    static GRef adopt(T* object) {
        GRef ref;
        ref.m_object = object;
        return ref;
    }
    // Takes a reference of its own.
    static GRef share(T* object) {
        return adopt(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
    }
    GRef(const GRef& other)
        : m_object(other.m_object ? static_cast<T*>(g_object_ref(other.m_object)) : nullptr) {}
    GRef(GRef&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)) {}
    GRef& operator=(GRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GRef() {
        if (m_object)
            g_object_unref(m_object);
    }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

using ObjectRef = GRef<AtspiAccessible>;

// Swallows a call's error, reporting whether there was one.
class CallError {
public:
    CallError() = default;
    ~CallError() { g_clear_error(&m_error); }
    CallError(const CallError&) = delete;
    CallError& operator=(const CallError&) = delete;
    GError** operator&() {
        g_clear_error(&m_error);
        return &m_error;
    }
    bool failed() const { return m_error != nullptr; }

private:
    GError* m_error = nullptr;
};

// Toolkits that need handling of their own. LibreOffice's GTK front end says it is GTK.
enum class Toolkit { other, gtk4, qt, libreOffice };

// How a toolkit counts offsets, until a text read from the object tells.
TextOffsets::Unit offsetsOf(Toolkit toolkit) {
    return toolkit == Toolkit::qt || toolkit == Toolkit::libreOffice
               ? TextOffsets::Unit::utf16
               : TextOffsets::Unit::characters;
}

AtspiRole roleOf(AtspiAccessible* object) {
    CallError error;
    const AtspiRole role = atspi_accessible_get_role(object, &error);
    return error.failed() ? ATSPI_ROLE_INVALID : role;
}

bool hasText(AtspiAccessible* object) {
    return bool(GRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object)));
}

// An object's states as it has them now, asked for once. libatspi would answer from the states
// it kept from events, and some toolkits (GTK 4) announce few of their changes; it would also ask
// again for every state tested on a set it does not keep.
class States {
public:
    static States of(AtspiAccessible* object) {
        object->cached_properties &= ~guint(ATSPI_CACHE_STATES);
        const GRef<AtspiStateSet> set =
            GRef<AtspiStateSet>::adopt(atspi_accessible_get_state_set(object));
        States states;
        if (set)
            states.m_bits = set.get()->states;
        return states;
    }
    bool has(AtspiStateType state) const { return (m_bits >> state) & 1; }

private:
    gint64 m_bits = 0;
};

// Parts of a window that never hold the focused text, nor anything that does: menus, and leaves
// without editable text.
bool holdsNoText(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_INVALID:
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_ICON:
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_SEPARATOR:
    case ATSPI_ROLE_SCROLL_BAR:
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_PROGRESS_BAR:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_MENU_BAR:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_POPUP_MENU:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
    case ATSPI_ROLE_TOOL_TIP:
        return true;
    default:
        return false;
    }
}

// Objects that are never the text the user is in, although they may hold it: the items of lists,
// tables and trees, tabs and status bars. Their focus says nothing about where the user types (Qt
// announces the current item of a list that does not have the keyboard).
bool isNeverTheUsersText(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TABLE_CELL:
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_TREE_ITEM:
    case ATSPI_ROLE_COLUMN_HEADER:
    case ATSPI_ROLE_ROW_HEADER:
    case ATSPI_ROLE_TABLE_COLUMN_HEADER:
    case ATSPI_ROLE_TABLE_ROW_HEADER:
    case ATSPI_ROLE_PAGE_TAB:
    case ATSPI_ROLE_STATUS_BAR:
        return true;
    default:
        return holdsNoText(role);
    }
}

// The depth-first search of a window for the focused object with text: menus, buttons, labels
// and the like are skipped, as are hidden parts and the children of objects that manage their own
// (large tables and lists, a spreadsheet's 2^31 cells). Toolkits may mark ancestors of the focused
// widget focused too (Qt does): the deepest focused object with text wins. GTK 4 leaves hidden
// widgets out of its tree and marks no part of a window showing: there only objects with text are
// asked for their states.
struct Walk {
    AtspiLookupBudget& budget;
    bool onlyTextHasStates;

    // The object found, with whether it is editable.
    std::pair<ObjectRef, bool> find(AtspiAccessible* node, int depth) {
        if (!budget.next())
            return {};
        const AtspiRole role = roleOf(node);
        if (depth > 0 && holdsNoText(role))
            return {};
        const bool text = !isNeverTheUsersText(role) && budget.next() && hasText(node);
        States states;
        if (text || !onlyTextHasStates) {
            if (!budget.next())
                return {};
            states = States::of(node);
            if (states.has(ATSPI_STATE_DEFUNCT))
                return {};
            if (depth > 0 && !onlyTextHasStates && !states.has(ATSPI_STATE_SHOWING))
                return {};
        }
        std::pair<ObjectRef, bool> found;
        if (!states.has(ATSPI_STATE_MANAGES_DESCENDANTS) && depth < 64 && budget.next()) {
            CallError error;
            const int count = atspi_accessible_get_child_count(node, &error);
            for (int i = 0; i < count && !error.failed() && !found.first && budget.next(); ++i) {
                const ObjectRef child =
                    ObjectRef::adopt(atspi_accessible_get_child_at_index(node, i, &error));
                if (child)
                    found = find(child.get(), depth + 1);
            }
        }
        if (!found.first && text && states.has(ATSPI_STATE_FOCUSED))
            found = {ObjectRef::share(node), states.has(ATSPI_STATE_EDITABLE)};
        return found;
    }
};

std::optional<QString> textBetween(AtspiText* text, int start, int end) {
    CallError error;
    gchar* chars = atspi_text_get_text(text, start, end, &error);
    if (error.failed() || !chars) {
        g_free(chars);
        return std::nullopt;
    }
    QString result = QString::fromUtf8(chars);
    g_free(chars);
    return result;
}

// The first selection in characters; start == end at the caret when nothing is selected.
std::optional<std::pair<int, int>> selectionOf(AtspiText* text) {
    CallError error;
    const int count = atspi_text_get_n_selections(text, &error);
    if (error.failed())
        return std::nullopt;
    if (count > 0) {
        AtspiRange* range = atspi_text_get_selection(text, 0, &error);
        if (error.failed() || !range) {
            g_free(range);
            return std::nullopt;
        }
        std::pair<int, int> result{qMin(range->start_offset, range->end_offset),
                                   qMax(range->start_offset, range->end_offset)};
        g_free(range);
        return result;
    }
    const int caret = atspi_text_get_caret_offset(text, &error);
    if (error.failed())
        return std::nullopt;
    return std::pair<int, int>{caret, caret};
}

// Calc's cell editor: a paragraph of the spreadsheet itself. Calc's cell input never hears of
// what the bus writes there: the cell shows it, and Enter stores the old text.
bool isSpreadsheetCellEditor(AtspiAccessible* object) {
    ObjectRef node = ObjectRef::share(object);
    for (int level = 0; level < 2 && node; ++level) {
        CallError error;
        node = ObjectRef::adopt(atspi_accessible_get_parent(node.get(), &error));
        if (node && roleOf(node.get()) == ATSPI_ROLE_DOCUMENT_SPREADSHEET)
            return true;
    }
    return false;
}

// What backs a FocusedTextElement here: one accessible object, with what its look-up learnt.
class AtspiElementHandle final : public FocusedTextElement::Handle {
public:
    AtspiElementHandle(ObjectRef object, AtspiRole role, Toolkit toolkit, bool editable)
        : object(std::move(object))
        , role(role)
        , toolkit(toolkit)
        , editable(editable)
        , offsets(offsetsOf(toolkit)) {}

    const ObjectRef object;
    const AtspiRole role;
    const Toolkit toolkit;
    // The EDITABLE state when it was looked up.
    const bool editable;
    // How the object counts offsets: the toolkit's way, or what the read of the selection showed.
    TextOffsets::Unit offsets;
    // Asked at the first replacement.
    std::optional<bool> honoursWrites;

    GRef<AtspiText> text() const {
        return GRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object.get()));
    }
};

AtspiElementHandle* handleOf(const FocusedTextElement& element) {
    return dynamic_cast<AtspiElementHandle*>(element.handle());
}

GRef<AtspiText> textOf(const FocusedTextElement& element) {
    AtspiElementHandle* handle = handleOf(element);
    return handle ? handle->text() : GRef<AtspiText>();
}

const char* lookupName(AtspiFocusedText::Lookup lookup) {
    switch (lookup) {
    case AtspiFocusedText::Lookup::recent:
        return "objet récent";
    case AtspiFocusedText::Lookup::walk:
        return "parcours de la fenêtre";
    case AtspiFocusedText::Lookup::none:
        break;
    }
    return "introuvable";
}

const char* const focusEvent = "object:state-changed:focused";
const char* const selectionEvent = "object:text-selection-changed";

} // namespace

// What is known of one application on the bus.
struct AtspiFocusedText::Application {
    // Where a candidate comes from. Each source keeps its latest object only, so that a stream of
    // focus events on list items (Kate's) never pushes out the text that the user selected in.
    enum Source { focusEvent, selectionEvent, walk, sources };

    GRef<AtspiApplication> bus;
    ObjectRef root;
    qint32 processIdentifier = 0;
    std::optional<Toolkit> toolkit;
    std::array<ObjectRef, sources> candidates;
    std::array<quint64, sources> noted{};
    quint64 lastUsed = 0;

    void remember(Source source, AtspiAccessible* object, quint64 now) {
        candidates[source] = ObjectRef::share(object);
        noted[source] = now;
    }

    // The candidates, the latest noted first.
    QList<ObjectRef> latestFirst() const {
        QList<Source> order{focusEvent, selectionEvent, walk};
        std::sort(order.begin(), order.end(),
                  [this](Source a, Source b) { return noted[a] > noted[b]; });
        QList<ObjectRef> objects;
        for (const Source source : order) {
            const ObjectRef& candidate = candidates[source];
            const bool seen =
                std::any_of(objects.cbegin(), objects.cend(),
                            [&](const ObjectRef& o) { return o.get() == candidate.get(); });
            if (candidate && !seen)
                objects.append(candidate);
        }
        return objects;
    }

    Toolkit toolkitOf() {
        if (!toolkit) {
            toolkit = Toolkit::other;
            CallError error;
            gchar* name = root ? atspi_accessible_get_toolkit_name(root.get(), &error) : nullptr;
            if (name && qstrcmp(name, "Qt") == 0) {
                toolkit = Toolkit::qt;
            } else if (name && qstricmp(name, "GTK") == 0) {
                gchar* version = atspi_accessible_get_toolkit_version(root.get(), &error);
                gchar* program = atspi_accessible_get_name(root.get(), &error);
                if (version && qstrncmp(version, "4.", 2) == 0)
                    toolkit = Toolkit::gtk4;
                else if (program && qstrcmp(program, "soffice") == 0)
                    toolkit = Toolkit::libreOffice;
                g_free(program);
                g_free(version);
            }
            g_free(name);
        }
        return *toolkit;
    }
};

AtspiFocusedText::AtspiFocusedText() {
    atspi_init();
    atspi_set_timeout(timeoutMs, timeoutMs);
    m_desktop = atspi_get_desktop(0);
    m_listener = atspi_event_listener_new(&AtspiFocusedText::onEvent, this, nullptr);
    for (const char* type : {focusEvent, selectionEvent}) {
        CallError error;
        atspi_event_listener_register(m_listener, type, &error);
    }
}

AtspiFocusedText::~AtspiFocusedText() {
    if (m_listener) {
        for (const char* type : {focusEvent, selectionEvent}) {
            CallError error;
            atspi_event_listener_deregister(m_listener, type, &error);
        }
        g_object_unref(m_listener);
    }
    m_applications.clear();
    if (m_desktop)
        g_object_unref(m_desktop);
}

// Runs for every focus and selection change on the desktop: it only notes the object, and asks
// the application nothing.
void AtspiFocusedText::onEvent(AtspiEvent* event, void* self) {
    const bool focus = qstrcmp(event->type, focusEvent) == 0;
    if (event->source && (event->detail1 != 0 || !focus))
        static_cast<AtspiFocusedText*>(self)->noteCandidate(event->source, focus);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void AtspiFocusedText::noteCandidate(AtspiAccessible* source, bool focus) {
    if (AtspiApplication* bus = source->parent.app)
        recordOf(bus)->remember(focus ? Application::focusEvent : Application::selectionEvent,
                                source, ++m_clock);
}

std::shared_ptr<AtspiFocusedText::Application> AtspiFocusedText::recordOf(AtspiApplication* bus) {
    std::shared_ptr<Application> record = m_applications.value(bus);
    if (!record) {
        record = std::make_shared<Application>();
        record->bus = GRef<AtspiApplication>::share(bus);
        m_applications.insert(bus, record);
    }
    record->lastUsed = ++m_clock;
    dropOldRecords();
    return record;
}

// Applications that quit leave their record behind: only the ones used lately are kept.
void AtspiFocusedText::dropOldRecords() {
    constexpr qsizetype limit = 32;
    while (m_applications.size() > limit) {
        auto oldest = m_applications.begin();
        for (auto it = m_applications.begin(); it != m_applications.end(); ++it) {
            if (it.value()->lastUsed < oldest.value()->lastUsed)
                oldest = it;
        }
        m_byProcess.remove(oldest.value()->processIdentifier);
        m_applications.erase(oldest);
    }
}

std::shared_ptr<AtspiFocusedText::Application>
AtspiFocusedText::applicationOf(qint32 processIdentifier, AtspiLookupBudget& budget) {
    // Vernel's own windows answer on the main thread, which waits here: asking them would only
    // wait out the time-out. Their text goes by the clipboard road.
    if (processIdentifier <= 0 || processIdentifier == qint32(::getpid()) || !m_desktop)
        return nullptr;
    if (AtspiApplication* bus = m_byProcess.value(processIdentifier)) {
        std::shared_ptr<Application> record = recordOf(bus);
        if (record->root)
            return record;
    }
    return scanDesktopFor(processIdentifier, budget);
}

std::shared_ptr<AtspiFocusedText::Application>
AtspiFocusedText::scanDesktopFor(qint32 processIdentifier, AtspiLookupBudget& budget) {
    CallError error;
    const int count = budget.next() ? atspi_accessible_get_child_count(m_desktop, &error) : 0;
    for (int i = 0; i < count && !error.failed() && budget.next(); ++i) {
        const ObjectRef root =
            ObjectRef::adopt(atspi_accessible_get_child_at_index(m_desktop, i, &error));
        if (!root || !root.get()->parent.app)
            continue;
        const std::shared_ptr<Application> known = m_applications.value(root.get()->parent.app);
        qint32 pid = known && known->root ? known->processIdentifier : 0;
        if (pid == 0) {
            if (!budget.next())
                break;
            CallError pidError;
            pid = qint32(atspi_accessible_get_process_id(root.get(), &pidError));
            if (pidError.failed())
                continue;
        }
        if (pid == processIdentifier) {
            // An object's role and interfaces never change and are kept once asked for. Its
            // children do change, and not every toolkit says when: they are asked for anew, and
            // so are its states whenever they decide anything (States). States are kept all the
            // same, or libatspi would ask for them again before answering from what it keeps.
            atspi_accessible_set_cache_mask(
                root.get(),
                AtspiCache(ATSPI_CACHE_ROLE | ATSPI_CACHE_INTERFACES | ATSPI_CACHE_STATES));
            std::shared_ptr<Application> record = recordOf(root.get()->parent.app);
            record->root = root;
            record->processIdentifier = pid;
            m_byProcess.insert(pid, root.get()->parent.app);
            return record;
        }
    }
    return nullptr;
}

FocusedTextElement AtspiFocusedText::elementFor(Application& application, AtspiAccessible* object,
                                                bool editable) {

    return FocusedTextElement(std::make_shared<AtspiElementHandle>(
        ObjectRef::share(object), roleOf(object), application.toolkitOf(), editable));
}

// The latest object named by events (or found before) that still has the focus. One request for
// each object checked: its current states.
std::optional<FocusedTextElement> AtspiFocusedText::fromCandidates(Application& application,
                                                                   AtspiLookupBudget& budget) {
    for (const ObjectRef& candidate : application.latestFirst()) {
        AtspiAccessible* object = candidate.get();
        if (!budget.next() || isNeverTheUsersText(roleOf(object)) || !budget.next() ||
            !hasText(object) || !budget.next())
            continue;
        const States states = States::of(object);
        if (!states.has(ATSPI_STATE_FOCUSED) || states.has(ATSPI_STATE_DEFUNCT))
            continue;
        return elementFor(application, object, states.has(ATSPI_STATE_EDITABLE));
    }
    return std::nullopt;
}

std::optional<FocusedTextElement> AtspiFocusedText::focusedElement(qint32 processIdentifier) {
    QElapsedTimer timer;
    timer.start();
    m_lastLookup = Lookup::none;
    AtspiLookupBudget budget(timeoutMs);
    // Shared: events that libatspi hands over while it waits for an answer may drop the record.
    std::shared_ptr<Application> application = applicationOf(processIdentifier, budget);
    std::optional<FocusedTextElement> element;
    if (application) {
        element = fromCandidates(*application, budget);
        if (element)
            m_lastLookup = Lookup::recent;
        else
            element = search(*application, budget);
    }
    // The application kept for this process may have gone (and its process id been reused).
    if (!element && application && States::of(application->root.get()).has(ATSPI_STATE_DEFUNCT)) {
        m_byProcess.remove(processIdentifier);
        application->root = {};
        // Its successor may be missing from the desktop's children as libatspi kept them.
        m_desktop->cached_properties &= ~guint(ATSPI_CACHE_CHILDREN);
        if ((application = applicationOf(processIdentifier, budget)))
            element = search(*application, budget);
    }
    if (!application)
        qCDebug(lcAtSpi, "Pas d'application AT-SPI pour le processus %d", processIdentifier);
    else
        qCDebug(lcAtSpi, "Texte focalisé : %s, %.1f ms", lookupName(m_lastLookup),
                double(timer.nsecsElapsed()) / 1e6);
    return element;
}

std::optional<FocusedTextElement> AtspiFocusedText::searchActiveWindow(qint32 processIdentifier,
                                                                       int budgetMs) {
    AtspiLookupBudget budget(budgetMs);
    const std::shared_ptr<Application> application = applicationOf(processIdentifier, budget);
    return application ? search(*application, budget) : std::nullopt;
}

std::optional<FocusedTextElement> AtspiFocusedText::search(Application& application,
                                                           AtspiLookupBudget& budget) {
    m_lastLookup = Lookup::none;
    AtspiAccessible* root = application.root.get();
    CallError error;
    const int count = budget.next() ? atspi_accessible_get_child_count(root, &error) : 0;
    QList<ObjectRef> windows;
    for (int i = 0; i < count && !error.failed() && budget.next(); ++i) {
        ObjectRef window = ObjectRef::adopt(atspi_accessible_get_child_at_index(root, i, &error));
        if (!window || !budget.next())
            continue;
        // The active window first; the others only when none says it is active.
        if (States::of(window.get()).has(ATSPI_STATE_ACTIVE))
            windows.prepend(std::move(window));
        else
            windows.append(std::move(window));
    }
    for (const ObjectRef& window : std::as_const(windows)) {
        Walk walk{budget, application.toolkitOf() == Toolkit::gtk4};
        if (const auto [found, editable] = walk.find(window.get(), 0); found) {
            m_lastLookup = Lookup::walk;
            application.remember(Application::walk, found.get(), ++m_clock);
            return elementFor(application, found.get(), editable);
        }
    }
    if (!budget.next())
        qCDebug(lcAtSpi, "Recherche du texte focalisé interrompue après %d requêtes",
                budget.requests());
    return std::nullopt;
}

bool AtspiFocusedText::isSecure(const FocusedTextElement& element) {
    AtspiElementHandle* handle = handleOf(element);
    return handle && handle->role == ATSPI_ROLE_PASSWORD_TEXT;
}

bool AtspiFocusedText::isTerminal(const FocusedTextElement& element) {
    AtspiElementHandle* handle = handleOf(element);
    return handle && handle->role == ATSPI_ROLE_TERMINAL;
}

// Two requests: the first selection, and the text up to its end (which the range in UTF-16 units
// needs). The first selection is asked for without asking how many there are: with none, toolkits
// answer an empty range, and LibreOffice counts none when the selection was made backwards.
//
// The offsets are the application's own, in characters or in UTF-16 units: the length of the text
// up to the end tells which whenever it holds a character outside the BMP, and it does not matter
// otherwise.
std::optional<FocusedTextSelection> AtspiFocusedText::selection(const FocusedTextElement& element) {
    AtspiElementHandle* handle = handleOf(element);
    const GRef<AtspiText> text = handle ? handle->text() : GRef<AtspiText>();
    if (!text)
        return std::nullopt;
    CallError error;
    AtspiRange* range = atspi_text_get_selection(text.get(), 0, &error);
    if (error.failed() || !range) {
        g_free(range);
        return std::nullopt;
    }
    const std::optional<std::pair<int, int>> selection = std::pair<int, int>{
        qMin(range->start_offset, range->end_offset), qMax(range->start_offset, range->end_offset)};
    g_free(range);
    if (selection->first < 0 || selection->first == selection->second)
        return FocusedTextSelection{};
    const std::optional<QString> upToEnd = textBetween(text.get(), 0, selection->second);
    if (!upToEnd)
        return std::nullopt;
    const bool inUtf16 = upToEnd->size() == selection->second;
    const bool inCharacters =
        TextOffsets::lengthIn(*upToEnd, TextOffsets::Unit::characters) == selection->second;
    if (inUtf16 != inCharacters) {
        handle->offsets = inUtf16 ? TextOffsets::Unit::utf16 : TextOffsets::Unit::characters;
    } else if (!inUtf16) {
        // A text that fits neither count: the selected text as the application cuts it, without
        // a range.
        const std::optional<QString> selected =
            textBetween(text.get(), selection->first, selection->second);
        if (!selected)
            return std::nullopt;
        return FocusedTextSelection{*selected, std::nullopt};
    }
    const qsizetype start = TextOffsets::utf16From(*upToEnd, selection->first, handle->offsets);
    return FocusedTextSelection{upToEnd->mid(start), TextRange{start, upToEnd->size() - start}};
}

std::optional<QString> AtspiFocusedText::selectedText(const FocusedTextElement& element) {
    const GRef<AtspiText> text = textOf(element);
    const auto selection = text ? selectionOf(text.get()) : std::nullopt;
    if (!selection)
        return std::nullopt;
    if (selection->first == selection->second)
        return QString();
    return textBetween(text.get(), selection->first, selection->second);
}

std::optional<QString> AtspiFocusedText::value(const FocusedTextElement& element) {
    const GRef<AtspiText> text = textOf(element);
    if (!text)
        return std::nullopt;
    return textBetween(text.get(), 0, -1);
}

bool AtspiFocusedText::isSelectedTextSettable(const FocusedTextElement& element) {
    AtspiElementHandle* handle = handleOf(element);
    if (!handle || !handle->editable)
        return false;
    AtspiAccessible* object = handle->object.get();
    if (!GRef<AtspiEditableText>::adopt(atspi_accessible_get_editable_text_iface(object)))
        return false;
    if (!handle->honoursWrites) {
        handle->honoursWrites =
            handle->role != ATSPI_ROLE_PARAGRAPH || !isSpreadsheetCellEditor(object);
        if (!*handle->honoursWrites)
            qCDebug(lcAtSpi, "Éditeur de cellule d'un tableur : pas d'écriture par AT-SPI");
    }
    return *handle->honoursWrites;
}

// The bus has no "set the selected text": a delete, then an insert (SelectionSplice), at the
// selection as it is now, in the object's own offsets.
FocusedTextAccessing::WriteResult
AtspiFocusedText::setSelectedText(const FocusedTextElement& element, const QString& replacement) {
    AtspiElementHandle* handle = handleOf(element);
    if (!handle)
        return WriteResult::refused;
    const GRef<AtspiText> text = handle->text();
    if (!text || !GRef<AtspiEditableText>::adopt(
                     atspi_accessible_get_editable_text_iface(handle->object.get())))
        return WriteResult::refused;
    const auto selection = selectionOf(text.get());
    if (!selection)
        return WriteResult::refused;
    const TextOffsets::Unit offsets = handle->offsets;
    const AtspiTextEdit edit(handle->object.get(), handle->toolkit == Toolkit::qt);
    const SelectionSplice splice{
        [&](int from) { return textBetween(text.get(), from, -1); },
        [&](int from) { return edit.readBack(from); },
        [&](int from, int to, const QString& inserted) {
            return edit.removeAndInsert(from, to, inserted);
        },
        [&](int from, int to) { return edit.remove(from, to); },
        [&](int position, const QString& inserted) { return edit.insert(position, inserted); },
        [&](const QString& inserted) { return int(TextOffsets::lengthIn(inserted, offsets)); },
        [&](const QString& from, int count) {
            return TextOffsets::utf16From(from, count, offsets);
        },
    };
    switch (splice.replace(selection->first, selection->second, replacement)) {
    case SelectionSplice::Result::replaced:
        return WriteResult::written;
    case SelectionSplice::Result::unchanged:
        return WriteResult::refused;
    case SelectionSplice::Result::unknown:
        break;
    }
    return WriteResult::unknown;
}

bool AtspiFocusedText::setSelectedRange(const FocusedTextElement& element, TextRange range) {
    AtspiElementHandle* handle = handleOf(element);
    const GRef<AtspiText> text = handle ? handle->text() : GRef<AtspiText>();
    if (!text)
        return false;
    const std::optional<QString> whole = textBetween(text.get(), 0, -1);
    if (!whole)
        return false;
    const int start = int(TextOffsets::fromUtf16(*whole, range.location, handle->offsets));
    const int end =
        int(TextOffsets::fromUtf16(*whole, range.location + range.length, handle->offsets));
    CallError error;
    const int count = atspi_text_get_n_selections(text.get(), &error);
    if (error.failed())
        return false;
    const bool set = count > 0 ? atspi_text_set_selection(text.get(), 0, start, end, &error)
                               : atspi_text_add_selection(text.get(), start, end, &error);
    return set && !error.failed();
}
