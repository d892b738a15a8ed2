#pragma once

#include <QString>

// Limits that keep stored and edited instructions and mode names small.
namespace TextLimits {

// Instructions kept from one stored list.
inline constexpr int maxStoredInstructions = 10;
// Length of one instruction, in UTF-16 code units.
inline constexpr int maxInstructionLength = 300;
// Length of a mode name, in UTF-16 code units.
inline constexpr int maxModeNameLength = 40;
// Instructions of a mode, common instructions included, that the user may reach by adding.
inline constexpr int maxReachableInstructions = 10;

} // namespace TextLimits

// `text` cut to at most `maxUTF16` UTF-16 code units without splitting a user-perceived
// character (grapheme cluster), so the result may be shorter than the limit. When the first
// character alone is longer than the limit, it is cut at the limit (before a surrogate pair that
// the limit would split), so a non-empty text never clamps to nothing under a positive limit.
QString clamped(const QString& text, int maxUTF16);
