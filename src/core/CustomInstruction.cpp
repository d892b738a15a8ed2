/*
 * Cleans lists of instruction texts in two ways: one for stored lists, which keeps surrounding
 * spaces and limits the count, and one for requests.
 */
#include "CustomInstruction.h"

#include "TextLimits.h"

QList<CustomInstruction> CustomInstruction::sanitizedInstructions(const QStringList& texts) {
    QList<CustomInstruction> instructions;
    for (const QString& text : texts) {
        // Counts the instructions kept, so blank texts take up no place.
        if (instructions.size() == TextLimits::maxStoredInstructions)
            break;
        // Blank only once clamped (spaces before a character too long to keep) is blank too.
        QString cut = clamped(text, TextLimits::maxInstructionLength);
        if (cut.trimmed().isEmpty())
            continue;
        instructions.append(CustomInstruction{QUuid::createUuid(), std::move(cut)});
    }
    return instructions;
}

QStringList CustomInstruction::normalizedInstructionTexts(const QStringList& texts) {
    QStringList normalized;
    for (const QString& text : texts) {
        // Trimming first keeps leading spaces from using up the length allowed.
        QString cut = clamped(text.trimmed(), TextLimits::maxInstructionLength);
        if (!cut.isEmpty())
            normalized.append(cut);
    }
    return normalized;
}
