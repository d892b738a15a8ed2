/*
 * Keeps registrations in a list and refusals in a hash keyed by combination. A combination that is
 * not refused is appended without a check for duplicates, so a press can run several actions, in
 * order of registration. A refusal affects later registrations and leaves existing ones in place.
 */
#include "FakeHotKeyCenter.h"

Result<void, HotKeyError> FakeHotKeyCenter::registerHotKey(quint32 keyCode,
                                                           KeyCombination::Modifiers modifiers,
                                                           Action action) {
    ++m_registerCalls;
    const KeyCombination combination{keyCode, modifiers};
    if (const auto refusal = m_refusals.constFind(combination); refusal != m_refusals.cend())
        return fail(*refusal);
    m_registrations.append({combination, std::move(action)});
    return {};
}

void FakeHotKeyCenter::unregisterAll() {
    m_registrations.clear();
}

void FakeHotKeyCenter::refuse(const KeyCombination& combination, const HotKeyError& error) {
    m_refusals.insert(combination, error);
}

bool FakeHotKeyCenter::press(const KeyCombination& combination) {
    bool ran = false;
    // Iterates over a copy, because an action may register or unregister hot keys while the loop
    // runs.
    const QList<Registration> registrations = m_registrations;
    for (const Registration& registration : registrations) {
        if (registration.combination == combination && registration.action) {
            registration.action();
            ran = true;
        }
    }
    return ran;
}

void FakeHotKeyCenter::takeAway(const HotKeyError& error) {
    // Emptied before the handler runs, so that whatever it registers again is kept.
    m_registrations.clear();
    if (m_lostHandler)
        m_lostHandler(error);
}

QList<KeyCombination> FakeHotKeyCenter::registered() const {
    QList<KeyCombination> combinations;
    for (const Registration& registration : m_registrations)
        combinations.append(registration.combination);
    return combinations;
}
