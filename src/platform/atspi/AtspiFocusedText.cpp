#include "AtspiFocusedText.h"

#include "SelectionSplice.h"
#include "TextOffsets.h"

// libatspi's headers use `signals` as a name.
#undef signals
#include <atspi/atspi.h>

namespace {

AtspiRole roleOf(AtspiAccessible* object);

// What backs a FocusedTextElement here: one reference to an accessible object.
class AtspiElementHandle final : public FocusedTextElement::Handle {
public:
    explicit AtspiElementHandle(AtspiAccessible* object)
        : m_object(ATSPI_ACCESSIBLE(g_object_ref(object))) {}
    ~AtspiElementHandle() override { g_object_unref(m_object); }
    AtspiElementHandle(const AtspiElementHandle&) = delete;
    AtspiElementHandle& operator=(const AtspiElementHandle&) = delete;

    AtspiAccessible* object() const { return m_object; }
    // An object's role never changes: asked once.
    AtspiRole role() const {
        if (!m_role)
            m_role = roleOf(m_object);
        return *m_role;
    }

private:
    AtspiAccessible* m_object;
    mutable std::optional<AtspiRole> m_role;
};

AtspiElementHandle* handleOf(const FocusedTextElement& element) {
    return dynamic_cast<AtspiElementHandle*>(element.handle());
}

AtspiAccessible* objectOf(const FocusedTextElement& element) {
    AtspiElementHandle* handle = handleOf(element);
    return handle ? handle->object() : nullptr;
}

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

template<typename T> struct GObjectRef {
    explicit GObjectRef(T* object)
        : object(object) {}
    ~GObjectRef() {
        if (object)
            g_object_unref(object);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    explicit operator bool() const { return object != nullptr; }
    T* object;
};

// The element's Text interface; empty when it has none.
GObjectRef<AtspiText> textOf(const FocusedTextElement& element) {
    AtspiAccessible* object = objectOf(element);
    return GObjectRef<AtspiText>(object ? atspi_accessible_get_text_iface(object) : nullptr);
}

bool hasState(AtspiAccessible* object, AtspiStateType state) {
    GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(object));
    return states && atspi_state_set_contains(states.object, state);
}

bool hasText(AtspiAccessible* object) {
    GObjectRef<AtspiText> text(atspi_accessible_get_text_iface(object));
    return bool(text);
}

AtspiRole roleOf(AtspiAccessible* object) {
    CallError error;
    const AtspiRole role = atspi_accessible_get_role(object, &error);
    return error.failed() ? ATSPI_ROLE_INVALID : role;
}

// Parts of a window that never hold the focused text: menus, and leaves that have no editable
// text. The role is fetched once and then kept by libatspi, so skipping them costs no request.
bool isSkipped(AtspiRole role) {
    switch (role) {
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

// The depth-first search of a window for the focused object with text: hidden parts, menus and
// plain leaves are skipped, as are the children of objects that manage their own (large tables and
// lists). Toolkits may mark ancestors of the focused widget focused too (Qt does): the deepest
// focused object with text wins.
AtspiAccessible* findFocusedText(AtspiAccessible* node, int depth) {
    if (depth > 0 && isSkipped(roleOf(node)))
        return nullptr;
    GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    if (!states || atspi_state_set_contains(states.object, ATSPI_STATE_DEFUNCT))
        return nullptr;
    if (depth > 0 && !atspi_state_set_contains(states.object, ATSPI_STATE_SHOWING))
        return nullptr;
    const bool focusedText =
        atspi_state_set_contains(states.object, ATSPI_STATE_FOCUSED) && hasText(node);
    AtspiAccessible* found = nullptr;
    if (!atspi_state_set_contains(states.object, ATSPI_STATE_MANAGES_DESCENDANTS) && depth < 64) {
        CallError error;
        const int count = atspi_accessible_get_child_count(node, &error);
        for (int i = 0; i < count && !error.failed() && !found; ++i) {
            GObjectRef<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, &error));
            if (child)
                found = findFocusedText(child.object, depth + 1);
        }
    }
    if (!found && focusedText)
        found = ATSPI_ACCESSIBLE(g_object_ref(node));
    return found;
}

// One request to the application, which searches its own tree; toolkits without the Collection
// interface give nothing here.
AtspiAccessible* collectFocusedText(AtspiAccessible* window) {
    GObjectRef<AtspiCollection> collection(atspi_accessible_get_collection_iface(window));
    if (!collection)
        return nullptr;
    GArray* wanted = g_array_new(false, false, sizeof(AtspiStateType));
    const AtspiStateType focused = ATSPI_STATE_FOCUSED;
    g_array_append_val(wanted, focused);
    GObjectRef<AtspiStateSet> states(atspi_state_set_new(wanted));
    g_array_free(wanted, true);
    GObjectRef<AtspiMatchRule> rule(atspi_match_rule_new(
        states.object, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
        ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, false));
    CallError error;
    GArray* matches = atspi_collection_get_matches(
        collection.object, rule.object, ATSPI_Collection_SORT_ORDER_CANONICAL, 0, true, &error);
    if (error.failed() || !matches)
        return nullptr;
    AtspiAccessible* found = nullptr;
    // Canonical order puts descendants after their ancestors: the deepest match comes last.
    for (guint i = matches->len; i-- > 0;) {
        AtspiAccessible* match = g_array_index(matches, AtspiAccessible*, i);
        if (!found && match && hasText(match))
            found = ATSPI_ACCESSIBLE(g_object_ref(match));
    }
    for (guint i = 0; i < matches->len; ++i) {
        if (AtspiAccessible* match = g_array_index(matches, AtspiAccessible*, i))
            g_object_unref(match);
    }
    g_array_free(matches, true);
    return found;
}

} // namespace

void AtspiFocusedText::Unref::operator()(void* object) const {
    if (object)
        g_object_unref(object);
}

AtspiFocusedText::AtspiFocusedText() {
    atspi_init();
    atspi_set_timeout(timeoutMs, timeoutMs);
    m_desktop = atspi_get_desktop(0);
    m_listener = atspi_event_listener_new(&AtspiFocusedText::onFocusEvent, this, nullptr);
    CallError error;
    atspi_event_listener_register(m_listener, "object:state-changed:focused", &error);
}

AtspiFocusedText::~AtspiFocusedText() {
    if (m_listener) {
        CallError error;
        atspi_event_listener_deregister(m_listener, "object:state-changed:focused", &error);
        g_object_unref(m_listener);
    }
    for (auto it = m_focusedByApplication.cbegin(); it != m_focusedByApplication.cend(); ++it) {
        g_object_unref(it.key());
        g_object_unref(it.value());
    }
    for (AtspiAccessible* application : std::as_const(m_applications))
        g_object_unref(application);
    for (auto it = m_isQtByApplication.cbegin(); it != m_isQtByApplication.cend(); ++it)
        g_object_unref(it.key());
    if (m_desktop)
        g_object_unref(m_desktop);
}

void AtspiFocusedText::onFocusEvent(AtspiEvent* event, void* self) {
    if (event->source)
        static_cast<AtspiFocusedText*>(self)->noteFocus(event->source, event->detail1 != 0);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void AtspiFocusedText::noteFocus(AtspiAccessible* source, bool focused) {
    CallError error;
    AtspiAccessible* application = atspi_accessible_get_application(source, &error);
    if (!application)
        return;
    const auto known = m_focusedByApplication.find(application);
    if (focused) {
        // Toolkits that mark the ancestors of the focused widget focused too announce them as
        // well; only an object with text is a candidate.
        if (!hasText(source)) {
            g_object_unref(application);
            return;
        }
        if (known != m_focusedByApplication.end()) {
            g_object_unref(known.value());
            known.value() = ATSPI_ACCESSIBLE(g_object_ref(source));
            g_object_unref(application);
        } else {
            m_focusedByApplication.insert(application, ATSPI_ACCESSIBLE(g_object_ref(source)));
        }
        return;
    }
    if (known != m_focusedByApplication.end() && known.value() == source) {
        g_object_unref(known.value());
        g_object_unref(known.key());
        m_focusedByApplication.erase(known);
    }
    g_object_unref(application);
}

AtspiAccessible* AtspiFocusedText::applicationOf(qint32 processIdentifier) {
    if (processIdentifier <= 0 || !m_desktop)
        return nullptr;
    if (AtspiAccessible* known = m_applications.value(processIdentifier))
        return known;
    CallError error;
    const int count = atspi_accessible_get_child_count(m_desktop, &error);
    for (int i = 0; i < count && !error.failed(); ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(m_desktop, i, &error);
        if (!application)
            continue;
        CallError pidError;
        if (qint32(atspi_accessible_get_process_id(application, &pidError)) == processIdentifier &&
            !pidError.failed()) {
            m_applications.insert(processIdentifier, application);
            return application;
        }
        g_object_unref(application);
    }
    return nullptr;
}

std::optional<FocusedTextElement> AtspiFocusedText::fromFocusEvents(AtspiAccessible* application) {
    AtspiAccessible* focused = m_focusedByApplication.value(application);
    if (!focused)
        return std::nullopt;
    GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(focused));
    if (!states || atspi_state_set_contains(states.object, ATSPI_STATE_DEFUNCT) ||
        !atspi_state_set_contains(states.object, ATSPI_STATE_FOCUSED))
        return std::nullopt;
    return FocusedTextElement(std::make_shared<AtspiElementHandle>(focused));
}

std::optional<FocusedTextElement> AtspiFocusedText::focusedElement(qint32 processIdentifier) {
    m_lastLookup = Lookup::none;
    AtspiAccessible* application = applicationOf(processIdentifier);
    if (!application)
        return std::nullopt;
    if (auto element = fromFocusEvents(application)) {
        m_lastLookup = Lookup::focusEvents;
        return element;
    }
    if (auto element = searchActiveWindow(processIdentifier))
        return element;
    // The application kept for this process may have gone (and its process id been reused).
    if (hasState(application, ATSPI_STATE_DEFUNCT)) {
        forgetApplication(processIdentifier);
        if (applicationOf(processIdentifier))
            return searchActiveWindow(processIdentifier);
    }
    return std::nullopt;
}

void AtspiFocusedText::forgetApplication(qint32 processIdentifier) {
    if (AtspiAccessible* application = m_applications.take(processIdentifier))
        g_object_unref(application);
    // New applications may be missing from the desktop's list as libatspi kept it.
    atspi_accessible_clear_cache(m_desktop);
}

std::optional<FocusedTextElement> AtspiFocusedText::searchActiveWindow(qint32 processIdentifier) {
    AtspiAccessible* application = applicationOf(processIdentifier);
    if (!application)
        return std::nullopt;
    CallError error;
    const int count = atspi_accessible_get_child_count(application, &error);
    QList<AtspiAccessible*> windows;
    for (int i = 0; i < count && !error.failed(); ++i) {
        if (AtspiAccessible* window = atspi_accessible_get_child_at_index(application, i, &error)) {
            // The active window first; the others only when none says it is active.
            if (hasState(window, ATSPI_STATE_ACTIVE))
                windows.prepend(window);
            else
                windows.append(window);
        }
    }
    AtspiAccessible* found = nullptr;
    for (AtspiAccessible* window : std::as_const(windows)) {
        // The application's own search (Collection) costs one request however large the
        // window; toolkits without it are walked, pruned.
        if (!found) {
            found = collectFocusedText(window);
            m_lastLookup = found ? Lookup::collection : m_lastLookup;
        }
        if (!found) {
            found = findFocusedText(window, 0);
            m_lastLookup = found ? Lookup::walk : m_lastLookup;
        }
        g_object_unref(window);
    }
    if (!found)
        return std::nullopt;
    FocusedTextElement element(std::make_shared<AtspiElementHandle>(found));
    g_object_unref(found);
    return element;
}

// The length of an inserted text counts differently in Qt: see insertText.
bool AtspiFocusedText::isQtApplication(AtspiAccessible* object) {
    CallError error;
    AtspiAccessible* application = atspi_accessible_get_application(object, &error);
    if (!application)
        return false;
    const auto known = m_isQtByApplication.constFind(application);
    if (known != m_isQtByApplication.cend()) {
        g_object_unref(application);
        return known.value();
    }
    // The toolkit's name is a property of the application's root object.
    gchar* name = atspi_accessible_get_toolkit_name(application, &error);
    const bool qt = name && qstrcmp(name, "Qt") == 0;
    g_free(name);
    m_isQtByApplication.insert(application, qt); // keeps the reference
    return qt;
}

bool AtspiFocusedText::isSecure(const FocusedTextElement& element) {
    AtspiElementHandle* handle = handleOf(element);
    return handle && handle->role() == ATSPI_ROLE_PASSWORD_TEXT;
}

bool AtspiFocusedText::isTerminal(const FocusedTextElement& element) {
    AtspiElementHandle* handle = handleOf(element);
    return handle && handle->role() == ATSPI_ROLE_TERMINAL;
}

std::optional<QString> AtspiFocusedText::selectedText(const FocusedTextElement& element) {
    GObjectRef<AtspiText> text = textOf(element);
    const auto selection = text ? selectionOf(text.object) : std::nullopt;
    if (!selection)
        return std::nullopt;
    if (selection->first == selection->second)
        return QString();
    return textBetween(text.object, selection->first, selection->second);
}

std::optional<TextRange> AtspiFocusedText::selectedRange(const FocusedTextElement& element) {
    GObjectRef<AtspiText> text = textOf(element);
    const auto selection = text ? selectionOf(text.object) : std::nullopt;
    if (!selection)
        return std::nullopt;
    const std::optional<QString> upToEnd = textBetween(text.object, 0, selection->second);
    if (!upToEnd)
        return std::nullopt;
    const qsizetype start = TextOffsets::utf16FromCharacters(*upToEnd, selection->first);
    return TextRange{start, upToEnd->size() - start};
}

std::optional<QString> AtspiFocusedText::value(const FocusedTextElement& element) {
    GObjectRef<AtspiText> text = textOf(element);
    if (!text)
        return std::nullopt;
    return textBetween(text.object, 0, -1);
}

bool AtspiFocusedText::isSelectedTextSettable(const FocusedTextElement& element) {
    AtspiAccessible* object = objectOf(element);
    if (!object)
        return false;
    GObjectRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(object));
    return editable && hasState(object, ATSPI_STATE_EDITABLE);
}

namespace {

// The length that goes with an inserted text counts bytes for GTK (whose bridge hands it to
// gtk_editable_insert_text) but UTF-16 units for Qt, which cuts or pads the text to that many
// units: a byte count would pad non-ASCII text with garbage there.
bool insertText(AtspiEditableText* editable, int position, const QString& text, bool qt) {
    const QByteArray bytes = text.toUtf8();
    const int length = qt ? int(text.size()) : int(bytes.size());
    CallError error;
    return atspi_editable_text_insert_text(editable, position, bytes.constData(), length, &error) &&
           !error.failed();
}

} // namespace

// The bus has no "set the selected text": a delete, then an insert (SelectionSplice).
bool AtspiFocusedText::setSelectedText(const FocusedTextElement& element,
                                       const QString& replacement) {
    AtspiAccessible* object = objectOf(element);
    GObjectRef<AtspiText> text(object ? atspi_accessible_get_text_iface(object) : nullptr);
    GObjectRef<AtspiEditableText> editable(object ? atspi_accessible_get_editable_text_iface(object)
                                                  : nullptr);
    if (!text || !editable)
        return false;
    const auto selection = selectionOf(text.object);
    if (!selection)
        return false;
    const bool qt = isQtApplication(object);
    const SelectionSplice splice{
        [&](int from, int to) { return textBetween(text.object, from, to); },
        [&](int from, int to) {
            CallError error;
            return atspi_editable_text_delete_text(editable.object, from, to, &error) &&
                   !error.failed();
        },
        [&](int position, const QString& inserted) {
            return insertText(editable.object, position, inserted, qt);
        },
    };
    return splice.replace(selection->first, selection->second, replacement);
}

bool AtspiFocusedText::setSelectedRange(const FocusedTextElement& element, TextRange range) {
    AtspiAccessible* object = objectOf(element);
    GObjectRef<AtspiText> text(object ? atspi_accessible_get_text_iface(object) : nullptr);
    if (!text)
        return false;
    const std::optional<QString> whole = textBetween(text.object, 0, -1);
    if (!whole)
        return false;
    const int start = int(TextOffsets::charactersFromUtf16(*whole, range.location));
    const int end = int(TextOffsets::charactersFromUtf16(*whole, range.location + range.length));
    CallError error;
    const int count = atspi_text_get_n_selections(text.object, &error);
    if (error.failed())
        return false;
    const bool set = count > 0 ? atspi_text_set_selection(text.object, 0, start, end, &error)
                               : atspi_text_add_selection(text.object, start, end, &error);
    return set && !error.failed();
}
