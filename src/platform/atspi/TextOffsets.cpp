/*
 * Converts offsets by walking the text from its start, counting a surrogate pair as one character
 * and two units, a lone surrogate as one of each.
 */
#include "TextOffsets.h"

namespace TextOffsets {

qsizetype utf16FromCharacters(const QString& text, qsizetype characters) {
    qsizetype units = 0;
    for (qsizetype seen = 0; seen < characters && units < text.size(); ++seen) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units;
}

qsizetype charactersFromUtf16(const QString& text, qsizetype utf16) {
    qsizetype characters = 0;
    const qsizetype end = qMin(utf16, text.size());
    // An offset inside a pair counts the whole pair: for a single emoji, utf16 = 1 gives 1.
    for (qsizetype units = 0; units < end; ++characters) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return characters;
}

} // namespace TextOffsets
