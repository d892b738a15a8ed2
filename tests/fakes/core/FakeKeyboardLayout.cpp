/*
 * Looks key codes up in a hash and counts each call, misses included.
 */
#include "FakeKeyboardLayout.h"

std::optional<QString> FakeKeyboardLayout::character(quint32 keyCode) const {
    ++m_calls;
    const auto found = m_characters.constFind(keyCode);
    if (found == m_characters.constEnd())
        return std::nullopt;
    return *found;
}
