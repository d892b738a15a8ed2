#include "Logging.h"

Q_LOGGING_CATEGORY(lcApp, "merivault.Vernel.App")
Q_LOGGING_CATEGORY(lcSettings, "merivault.Vernel.Settings")
Q_LOGGING_CATEGORY(lcDeepL, "merivault.Vernel.DeepL")
Q_LOGGING_CATEGORY(lcLanguages, "merivault.Vernel.Languages")
Q_LOGGING_CATEGORY(lcNotifications, "merivault.Vernel.Notifications")
Q_LOGGING_CATEGORY(lcLaunchAtLogin, "merivault.Vernel.LaunchAtLogin")
