#pragma once

#include "FocusedTextAccessing.h"

#include <QHash>

#include <memory>

class AtspiLookupBudget;
typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiApplication AtspiApplication;
typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;

// Focused text of other applications over libatspi. Focus and selection events name, per
// application, the objects that the user lately worked in; the look-up checks them first (one
// request each), and walks the application's active window only when none still has the focus.
// Every call to another application is under libatspi's time-out of 0.3 s, and so is a whole
// look-up, walk included; only the read-back of a write answered late waits longer
// (AtspiTextEdit).
//
// The walk asks for little at a time on purpose: the application's own search (Collection) goes
// through every child of every object, and in a spreadsheet (2^31 cells) it never ends, leaving
// the application frozen long after our time-out.
class AtspiFocusedText final : public FocusedTextAccessing {
public:
    static constexpr int timeoutMs = 300;

    // How the last focusedElement() found its answer, for measurements: among the objects named
    // lately by events or found by an earlier walk, or by a walk.
    enum class Lookup { none, recent, walk };

    AtspiFocusedText();
    ~AtspiFocusedText() override;
    AtspiFocusedText(const AtspiFocusedText&) = delete;
    AtspiFocusedText& operator=(const AtspiFocusedText&) = delete;

    std::optional<FocusedTextElement> focusedElement(qint32 processIdentifier) override;
    bool isSecure(const FocusedTextElement& element) override;
    bool isTerminal(const FocusedTextElement& element) override;
    std::optional<FocusedTextSelection> selection(const FocusedTextElement& element) override;
    std::optional<QString> selectedText(const FocusedTextElement& element) override;
    std::optional<QString> value(const FocusedTextElement& element) override;
    bool isSelectedTextSettable(const FocusedTextElement& element) override;
    WriteResult setSelectedText(const FocusedTextElement& element, const QString& text) override;
    bool setSelectedRange(const FocusedTextElement& element, TextRange range) override;

    Lookup lastLookup() const { return m_lastLookup; }
    // The walk of the active window alone, without the objects named by events, in at most
    // `budgetMs` (the look-up's own bound by default).
    std::optional<FocusedTextElement> searchActiveWindow(qint32 processIdentifier,
                                                         int budgetMs = timeoutMs);

private:
    struct Application;

    static void onEvent(AtspiEvent* event, void* self);
    void noteCandidate(AtspiAccessible* source, bool focus);
    std::shared_ptr<Application> recordOf(AtspiApplication* bus);
    std::shared_ptr<Application> applicationOf(qint32 processIdentifier, AtspiLookupBudget& budget);
    std::shared_ptr<Application> scanDesktopFor(qint32 processIdentifier,
                                                AtspiLookupBudget& budget);
    std::optional<FocusedTextElement> fromCandidates(Application& application,
                                                     AtspiLookupBudget& budget);
    std::optional<FocusedTextElement> search(Application& application, AtspiLookupBudget& budget);
    FocusedTextElement elementFor(Application& application, AtspiAccessible* object, bool editable);
    void dropOldRecords();

    AtspiAccessible* m_desktop = nullptr;
    AtspiEventListener* m_listener = nullptr;
    QHash<AtspiApplication*, std::shared_ptr<Application>> m_applications;
    QHash<qint32, AtspiApplication*> m_byProcess;
    quint64 m_clock = 0;
    Lookup m_lastLookup = Lookup::none;
};
