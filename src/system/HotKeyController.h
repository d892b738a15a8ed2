#pragma once

#include "HotKeyRegistering.h"

#include <QObject>

#include <optional>

// Owns the one binding of the translate shortcut: replaces it with rollback to the previous one,
// and suspends and resumes it while a new shortcut is recorded. Main thread only.
class HotKeyController : public QObject {
    Q_OBJECT

public:
    using Action = HotKeyRegistering::Action;

    explicit HotKeyController(HotKeyRegistering& center, QObject* parent = nullptr);
    // Unregisters the binding: a released controller leaves no hot key behind.
    ~HotKeyController() override;

    // Makes the combination the binding and ends a suspension. On failure the previous binding is
    // registered again; when even that fails, bindingLost is emitted and nothing is bound.
    Result<void, HotKeyError> registerHotKey(const KeyCombination& combination, Action action);

    // Takes the binding out of the system and keeps it. A second call does nothing.
    void suspend();
    // Registers a suspended binding again; when that fails, bindingLost is emitted and nothing is
    // bound. Does nothing when not suspended.
    void resume();

    bool isSuspended() const { return m_suspended; }
    std::optional<KeyCombination> activeCombination() const { return m_activeCombination; }

signals:
    // The binding that was in force could not be registered again (after a failed replacement,
    // on resuming, or when the system took it away) and was dropped: no hot key works until the
    // next successful registerHotKey. The owner records the error as its hot-key error.
    void bindingLost(const KeyCombination& combination, const HotKeyError& error);

private:
    // Registers the binding in force again; drops it, reporting the loss, when that fails.
    void restorePrevious();
    void dropBinding(const HotKeyError& error);

    HotKeyRegistering& m_center;
    std::optional<KeyCombination> m_activeCombination;
    Action m_action;
    bool m_suspended = false;
};
