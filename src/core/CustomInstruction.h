#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// One custom instruction of a mode or of the common list. The identifier keys the editors' rows
// and focus; it is made fresh whenever an instruction is made and is never stored.
struct CustomInstruction {
    QUuid id = QUuid::createUuid();
    QString text;

    friend bool operator==(const CustomInstruction&, const CustomInstruction&) = default;

    // A stored list read back: each text clamped to 300 UTF-16 code units, those blank once
    // clamped dropped, the first 10 of the rest kept untrimmed, each with a fresh identifier.
    static QList<CustomInstruction> sanitizedInstructions(const QStringList& texts);

    // The texts of a request: each trimmed then clamped to 300 UTF-16 code units, the empty ones
    // dropped; the count is not limited.
    static QStringList normalizedInstructionTexts(const QStringList& texts);
};
