/*
 * Converts between counts of code points and counts of UTF-16 units by stepping through the string
 * one surrogate pair or single unit at a time. The functions taking a Unit pick between that walk
 * and a plain clamp, which is enough when the offsets are already units.
 */
#include "TextOffsets.h"

namespace TextOffsets {

qsizetype utf16FromCharacters(const QString& text, qsizetype characters) {
    qsizetype units = 0;
    for (qsizetype seen = 0; seen < characters && units < text.size(); ++seen) {
        // A surrogate without its partner counts as one character of one unit, so malformed text
        // still advances and stays within bounds.
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units;
}

qsizetype charactersFromUtf16(const QString& text, qsizetype utf16) {
    qsizetype characters = 0;
    const qsizetype end = qMin(utf16, text.size());
    for (qsizetype units = 0; units < end; ++characters) {
        // A limit inside a pair counts the whole pair: for one emoji, `utf16` 1 and 2 both give 1.
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return characters;
}

qsizetype utf16From(const QString& text, qsizetype offsets, Unit unit) {
    return unit == Unit::utf16 ? qBound<qsizetype>(0, offsets, text.size())
                               : utf16FromCharacters(text, offsets);
}

qsizetype fromUtf16(const QString& text, qsizetype utf16, Unit unit) {
    return unit == Unit::utf16 ? qBound<qsizetype>(0, utf16, text.size())
                               : charactersFromUtf16(text, utf16);
}

qsizetype lengthIn(const QString& text, Unit unit) {
    return fromUtf16(text, text.size(), unit);
}

} // namespace TextOffsets
