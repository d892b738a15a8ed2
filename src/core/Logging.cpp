#include "Logging.h"

// Debug lines (the road a translation took, and why) show only when asked for:
// QT_LOGGING_RULES="merivault.Vernel.*.debug=true".

Q_LOGGING_CATEGORY(lcApp, "merivault.Vernel.App", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "merivault.Vernel.Settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDeepL, "merivault.Vernel.DeepL", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLanguages, "merivault.Vernel.Languages", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotifications, "merivault.Vernel.Notifications", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLaunchAtLogin, "merivault.Vernel.LaunchAtLogin", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSelection, "merivault.Vernel.Selection", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHotKeys, "merivault.Vernel.HotKeys", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAtSpi, "merivault.Vernel.AtSpi", QtInfoMsg)
Q_LOGGING_CATEGORY(lcKeystrokes, "merivault.Vernel.Keystrokes", QtInfoMsg)
Q_LOGGING_CATEGORY(lcClipboard, "merivault.Vernel.Clipboard", QtInfoMsg)
Q_LOGGING_CATEGORY(lcKeyStore, "merivault.Vernel.KeyStore", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdates, "merivault.Vernel.Updates", QtInfoMsg)
