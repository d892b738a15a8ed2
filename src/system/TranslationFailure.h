#pragma once

#include "SelectionError.h"
#include "TranslationError.h"

#include <QString>

#include <variant>

// Why one translate-selection cycle failed: reading or replacing the selection, or translating.
class TranslationFailure {
public:
    enum class Kind { selection, translation };

    // Defaults to selection(noSelection).
    TranslationFailure() = default;
    TranslationFailure(SelectionError error)
        : m_error(error) {}
    TranslationFailure(TranslationError error)
        : m_error(error) {}
    static TranslationFailure selection(SelectionError error) { return error; }
    static TranslationFailure translation(TranslationError error) { return error; }

    Kind kind() const { return m_error.index() == 0 ? Kind::selection : Kind::translation; }
    bool isSelection() const { return kind() == Kind::selection; }
    bool isTranslation() const { return kind() == Kind::translation; }
    // Valid for the matching kind only.
    const SelectionError& selectionError() const { return std::get<SelectionError>(m_error); }
    const TranslationError& translationError() const { return std::get<TranslationError>(m_error); }

    // The French message of the underlying error.
    QString description() const {
        return isSelection() ? selectionError().description() : translationError().description();
    }

    friend bool operator==(const TranslationFailure&, const TranslationFailure&) = default;

private:
    std::variant<SelectionError, TranslationError> m_error;
};
