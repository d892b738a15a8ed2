/*
 * Reads the shortcut from the settings on each call, and opens Settings before asking for its
 * window to be presented.
 */
#include "OnboardingStepContext.h"

#include "AppModel.h"
#include "SettingsStore.h"
#include "WindowPresenter.h"

QStringList OnboardingStepContext::shortcutCaps() const {
    return model.settings().translateShortcut().keyCaps(keyboardLayout);
}

void OnboardingStepContext::showSettings() const {
    openSettings();
    model.presentWindow(WindowID::settings);
}
