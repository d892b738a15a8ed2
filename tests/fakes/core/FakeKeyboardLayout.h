#pragma once

#include "KeyboardLayoutProviding.h"

#include <QHash>

// A layout that types exactly the characters the test gives it, key code by key code. Calls are
// counted so that tests can tell a fresh read from a cached one.
class FakeKeyboardLayout final : public KeyboardLayoutProviding {
public:
    FakeKeyboardLayout() = default;
    explicit FakeKeyboardLayout(QHash<quint32, QString> characters)
        : m_characters(std::move(characters)) {}

    std::optional<QString> character(quint32 keyCode) const override;

    void setCharacter(quint32 keyCode, const QString& text) { m_characters.insert(keyCode, text); }
    void clear() { m_characters.clear(); }
    int callCount() const { return m_calls; }

private:
    QHash<quint32, QString> m_characters;
    mutable int m_calls = 0;
};
