/*
 * Keeps one key combination and its action registered with the centre. Both are stored only after
 * a successful registration and cleared together by dropBinding(), so a failed replacement can
 * fall back on them. Suspension empties the centre but keeps the pair for resume().
 */
#include "HotKeyController.h"

HotKeyController::HotKeyController(HotKeyRegistering& center, QObject* parent)
    : QObject(parent)
    , m_center(center) {
    m_center.setLostHandler([this](const HotKeyError& error) {
        // While suspended nothing is registered, so a reported loss is ignored and resume() tries
        // again.
        if (m_activeCombination && !m_suspended)
            dropBinding(error);
    });
}

HotKeyController::~HotKeyController() {
    // The handler captures `this`, so it must be removed before the controller goes away.
    m_center.setLostHandler({});
    m_center.unregisterAll();
}

Result<void, HotKeyError> HotKeyController::registerHotKey(const KeyCombination& combination,
                                                           Action action) {
    m_center.unregisterAll();
    m_suspended = false;
    const auto registered =
        m_center.registerHotKey(combination.keyCode, combination.modifiers, action);
    if (!registered) {
        // If the old binding fails too, bindingLost is emitted before the caller receives the
        // error of the new one.
        restorePrevious();
        return fail(registered.error());
    }
    m_activeCombination = combination;
    m_action = std::move(action);
    return {};
}

void HotKeyController::suspend() {
    if (m_suspended)
        return;
    m_suspended = true;
    m_center.unregisterAll();
}

void HotKeyController::resume() {
    if (!m_suspended)
        return;
    m_suspended = false;
    registerActiveAgain();
}

void HotKeyController::restorePrevious() {
    registerActiveAgain();
}

void HotKeyController::registerActiveAgain() {
    if (!m_activeCombination || !m_action)
        return;
    const auto registered = m_center.registerHotKey(m_activeCombination->keyCode,
                                                    m_activeCombination->modifiers, m_action);
    if (!registered)
        dropBinding(registered.error());
}

void HotKeyController::dropBinding(const HotKeyError& error) {
    // Callers make sure a combination is set. It is copied and the state cleared before the
    // signal, so a slot can register a new binding without it being wiped here.
    const KeyCombination lost = *m_activeCombination;
    m_activeCombination.reset();
    m_action = nullptr;
    emit bindingLost(lost, error);
}
