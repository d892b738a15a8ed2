#pragma once

#include <QCoreApplication>
#include <QHashFunctions>
#include <QString>

// A failure to read or replace the selection.
class SelectionError {
    Q_DECLARE_TR_FUNCTIONS(SelectionError)

public:
    enum class Kind {
        // Nothing usable is selected.
        noSelection,
        // The focused field is a secure (password) field, or secure keyboard input is on.
        secureField,
        // The Accessibility permission is missing.
        accessibilityRequired,
        // Another window came to the front before the replacement.
        targetChanged,
    };

    // Defaults to noSelection.
    SelectionError() = default;
    SelectionError(Kind kind)
        : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString caseName() const;
    // The French message the menu shows.
    QString description() const;

    friend bool operator==(const SelectionError&, const SelectionError&) = default;
    friend size_t qHash(const SelectionError& error, size_t seed = 0) {
        return qHash(int(error.m_kind), seed);
    }

private:
    Kind m_kind = Kind::noSelection;
};
