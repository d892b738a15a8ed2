#pragma once

#include <QStringList>

#include <functional>
#include <memory>

class AppModel;
class KeyEventMonitoring;
class KeyboardLayoutProviding;
class OnboardingFlowModel;
class QObject;

// What a step's page is built from: the application model, the assistant's navigation and key
// workflow, the keyboard (its layout names the keys, its events feed the recorder), and the way
// to the Settings window. Everything here outlives the pages.
struct OnboardingStepContext {
    AppModel& model;
    OnboardingFlowModel& flow;
    const KeyboardLayoutProviding& keyboardLayout;
    KeyEventMonitoring& keyEvents;
    // Opens the Settings window (or keeps the one already open).
    std::function<void()> openSettings;

    // The stored shortcut as key caps: one per modifier name, then the key ({"Alt", "T"}).
    QStringList shortcutCaps() const;
    // Opens Settings and brings its window to the front.
    void showSettings() const;
};
