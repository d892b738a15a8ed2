#pragma once

#include <QLoggingCategory>

// One category per area, "merivault.Vernel.<Area>". Failures are logged; the road a translation
// takes is told at debug level (off unless QT_LOGGING_RULES turns it on). Nothing the user
// selected, translated or typed as a key ever reaches a log line: write "<private>" instead.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcDeepL)
Q_DECLARE_LOGGING_CATEGORY(lcLanguages)
Q_DECLARE_LOGGING_CATEGORY(lcNotifications)
Q_DECLARE_LOGGING_CATEGORY(lcLaunchAtLogin)
// The road a translation takes through the desktop: AT-SPI, the clipboard or a terminal's PRIMARY
// (debug: one line for the read and one for the replacement, with the reason).
Q_DECLARE_LOGGING_CATEGORY(lcSelection)
// The desktop backends, one per facility.
Q_DECLARE_LOGGING_CATEGORY(lcHotKeys)
// debug: how the focused text was found, and how long it took.
Q_DECLARE_LOGGING_CATEGORY(lcAtSpi)
Q_DECLARE_LOGGING_CATEGORY(lcKeystrokes)
Q_DECLARE_LOGGING_CATEGORY(lcClipboard)
Q_DECLARE_LOGGING_CATEGORY(lcKeyStore)
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)
