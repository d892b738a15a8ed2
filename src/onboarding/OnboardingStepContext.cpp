#include "OnboardingStepContext.h"

#include "AppModel.h"
#include "SettingsStore.h"
#include "ShortcutRecorder.h"
#include "WindowPresenter.h"

QStringList OnboardingStepContext::shortcutCaps() const {
    return model.settings().translateShortcut().keyCaps(keyboardLayout);
}

void OnboardingStepContext::showSettings() const {
    openSettings();
    model.presentWindow(WindowID::settings);
}

std::unique_ptr<ShortcutRecorder>
OnboardingStepContext::makeShortcutRecorder(QObject* parent) const {
    AppModel* appModel = &model;
    return std::make_unique<ShortcutRecorder>(
        keyEvents, [appModel] { appModel->beginShortcutRecording(); },
        [appModel] { appModel->endShortcutRecording(); },
        [appModel](const KeyCombination& combination) {
            return appModel->applyShortcut(combination);
        },
        parent);
}
