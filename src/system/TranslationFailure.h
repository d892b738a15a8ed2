#pragma once

#include "KeychainError.h"
#include "SelectionError.h"
#include "TranslationError.h"

#include <QString>

#include <variant>

// Why one translate-selection cycle failed: reading or replacing the selection, translating, or
// reading the key (a locked keyring or a missing Secret Service, told apart from a missing key).
class TranslationFailure {
public:
    enum class Kind { selection, translation, keyStore };

    // Defaults to selection(noSelection).
    TranslationFailure() = default;
    TranslationFailure(SelectionError error)
        : m_error(error) {}
    TranslationFailure(TranslationError error)
        : m_error(error) {}
    TranslationFailure(KeychainError error)
        : m_error(error) {}
    static TranslationFailure selection(SelectionError error) { return error; }
    static TranslationFailure translation(TranslationError error) { return error; }
    static TranslationFailure keyStore(KeychainError error) { return error; }

    Kind kind() const { return Kind(m_error.index()); }
    bool isSelection() const { return kind() == Kind::selection; }
    bool isTranslation() const { return kind() == Kind::translation; }
    bool isKeyStore() const { return kind() == Kind::keyStore; }
    // Valid for the matching kind only.
    const SelectionError& selectionError() const { return std::get<SelectionError>(m_error); }
    const TranslationError& translationError() const { return std::get<TranslationError>(m_error); }
    const KeychainError& keyStoreError() const { return std::get<KeychainError>(m_error); }

    // The French message of the underlying error.
    QString description() const {
        return std::visit([](const auto& error) { return error.description(); }, m_error);
    }

    friend bool operator==(const TranslationFailure&, const TranslationFailure&) = default;

private:
    std::variant<SelectionError, TranslationError, KeychainError> m_error;
};
