#pragma once

#include "FocusedTextAccessing.h"

#include <QHash>

#include <memory>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;

// Focused text of other applications over libatspi. A listener of focus events keeps the last
// focused text object of each application, the fast path; applications that send no focus events
// (GTK 4) are searched in their active window instead. Every call to another application is under
// the 0.3 s time-out of libatspi.
class AtspiFocusedText final : public FocusedTextAccessing {
public:
    static constexpr int timeoutMs = 300;

    // How the last focusedElement() found its answer, for measurements.
    enum class Lookup { none, focusEvents, collection, walk };

    AtspiFocusedText();
    ~AtspiFocusedText() override;
    AtspiFocusedText(const AtspiFocusedText&) = delete;
    AtspiFocusedText& operator=(const AtspiFocusedText&) = delete;

    std::optional<FocusedTextElement> focusedElement(qint32 processIdentifier) override;
    bool isSecure(const FocusedTextElement& element) override;
    bool isTerminal(const FocusedTextElement& element) override;
    std::optional<QString> selectedText(const FocusedTextElement& element) override;
    std::optional<TextRange> selectedRange(const FocusedTextElement& element) override;
    std::optional<QString> value(const FocusedTextElement& element) override;
    bool isSelectedTextSettable(const FocusedTextElement& element) override;
    bool setSelectedText(const FocusedTextElement& element, const QString& text) override;
    bool setSelectedRange(const FocusedTextElement& element, TextRange range) override;

    Lookup lastLookup() const { return m_lastLookup; }
    // The search of the active window alone, without the focus events' cache.
    std::optional<FocusedTextElement> searchActiveWindow(qint32 processIdentifier);

private:
    struct Unref {
        void operator()(void* object) const;
    };
    using ObjectPtr = std::unique_ptr<AtspiAccessible, Unref>;

    static void onFocusEvent(AtspiEvent* event, void* self);
    void noteFocus(AtspiAccessible* source, bool focused);
    AtspiAccessible* applicationOf(qint32 processIdentifier);
    void forgetApplication(qint32 processIdentifier);
    std::optional<FocusedTextElement> fromFocusEvents(AtspiAccessible* application);
    bool isQtApplication(AtspiAccessible* object);

    AtspiAccessible* m_desktop = nullptr;
    AtspiEventListener* m_listener = nullptr;
    QHash<qint32, AtspiAccessible*> m_applications;                   // held references
    QHash<AtspiAccessible*, AtspiAccessible*> m_focusedByApplication; // held references
    QHash<AtspiAccessible*, bool> m_isQtByApplication;                // held keys
    Lookup m_lastLookup = Lookup::none;
};
