#pragma once

#include <QString>

// Who the program is: one name for the log categories, the secret, the cache folder, the bus name
// and the desktop file.
namespace Identity {

inline constexpr char bundleIdentifier[] = "merivault.Vernel";

// The short version ("1.0" when the build gives none) and the build number, fixed at configure
// time.
inline QString shortVersion() {
#ifdef VERNEL_VERSION
    return QStringLiteral(VERNEL_VERSION);
#else
    return QStringLiteral("1.0");
#endif
}

inline QString buildNumber() {
#ifdef VERNEL_BUILD_NUMBER
    return QStringLiteral(VERNEL_BUILD_NUMBER);
#else
    return QStringLiteral("1");
#endif
}

} // namespace Identity
