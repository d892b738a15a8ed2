#pragma once

#include "HotKeyRegistering.h"

#include <QHash>
#include <QList>

// A hot-key center that keeps its registrations in memory. Tests say which combinations the
// "system" refuses, press combinations, and take registrations away.
class FakeHotKeyCenter final : public HotKeyRegistering {
public:
    Result<void, HotKeyError> registerHotKey(quint32 keyCode, KeyCombination::Modifiers modifiers,
                                             Action action) override;
    void unregisterAll() override;
    void setLostHandler(LostHandler handler) override { m_lostHandler = std::move(handler); }

    // From now on, registering the combination fails with the error.
    void refuse(const KeyCombination& combination, const HotKeyError& error);
    void accept(const KeyCombination& combination) { m_refusals.remove(combination); }

    // Runs the actions registered for the combination; false when none is.
    bool press(const KeyCombination& combination);
    // Drops every registration as the system would and reports it to the lost handler.
    void takeAway(const HotKeyError& error);

    QList<KeyCombination> registered() const;
    int registerCalls() const { return m_registerCalls; }

private:
    struct Registration {
        KeyCombination combination;
        Action action;
    };

    QList<Registration> m_registrations;
    QHash<KeyCombination, HotKeyError> m_refusals;
    LostHandler m_lostHandler;
    int m_registerCalls = 0;
};
