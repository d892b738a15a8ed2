/*
 * Builds the page for a step and ties it to the application model and the assistant's flow. Pages
 * are returned without a parent, for the caller to place. Each connection made here names the page
 * as its context object, so it ends when the page is deleted, and the lambdas may use the page
 * pointer freely.
 */
#include "OnboardingStepFactories.h"

#include "APIKeySetup.h"
#include "AppModel.h"
#include "OnboardingAPIKeyStep.h"
#include "OnboardingFlowModel.h"
#include "OnboardingPermissionsStep.h"
#include "OnboardingReadyStep.h"
#include "OnboardingShortcutStep.h"
#include "OnboardingShortcutStepModel.h"
#include "OnboardingStepContext.h"
#include "OnboardingWelcomeStep.h"

namespace {

// Used for the first display and again for each change, so the text and the caps are always read
// together.
OnboardingReadyStep::Shortcut readyShortcut(const OnboardingStepContext& context) {
    return {context.model.shortcutDisplay(), context.shortcutCaps()};
}

} // namespace

// The ready page is returned after the switch, so every path returns a page, even for a value
// outside the enumeration.
QWidget* OnboardingStepFactories::build(OnboardingStep step, const OnboardingStepContext& context) {
    switch (step) {
    case OnboardingStep::welcome:
        return welcome(context);
    case OnboardingStep::permissions:
        return permissions(context);
    case OnboardingStep::apiKey:
        return apiKey(context);
    case OnboardingStep::shortcut:
        return shortcut(context);
    case OnboardingStep::ready:
        break;
    }
    return ready(context);
}

QWidget* OnboardingStepFactories::welcome(const OnboardingStepContext& context) {
    // The callback keeps a pointer to the flow and not a reference to `context`, which need not
    // exist any longer when the button is pressed.
    OnboardingFlowModel* flow = &context.flow;
    auto* page =
        new OnboardingWelcomeStep(context.model.shortcutDisplay(), [flow] { flow->advance(); });
    AppModel* model = &context.model;
    QObject::connect(model, &AppModel::shortcutDisplayChanged, page,
                     [page, model] { page->setShortcut(model->shortcutDisplay()); });
    return page;
}

QWidget* OnboardingStepFactories::permissions(const OnboardingStepContext& context) {
    AppModel* model = &context.model;
    auto* page = new OnboardingPermissionsStep(*model, model->shortcutDisplay());
    QObject::connect(model, &AppModel::shortcutDisplayChanged, page,
                     [page, model] { page->setShortcut(model->shortcutDisplay()); });
    return page;
}

QWidget* OnboardingStepFactories::apiKey(const OnboardingStepContext& context) {
    // The page gets these two actions as callbacks; opening an address goes through the
    // application model, skipping through the flow.
    AppModel* model = &context.model;
    OnboardingFlowModel* flow = &context.flow;
    return new OnboardingAPIKeyStep(
        flow->keySetup(), [model](const QUrl& url) { model->openURL(url); },
        [flow] { flow->skipAPIKey(); });
}

// The page's own hide event would come too late for this: during a slide the page stays visible
// until the stage retires it, 350 ms later, and keys pressed meanwhile would still be recorded.
QWidget* OnboardingStepFactories::shortcut(const OnboardingStepContext& context) {
    auto* page =
        new OnboardingShortcutStep(context.model, context.keyEvents, context.keyboardLayout);
    // Any move leaves the step: a recording ends before the page has slid away.
    QObject::connect(&context.flow, &OnboardingFlowModel::stepChanged, page,
                     [page] { page->model().endRecording(); });
    return page;
}

QWidget* OnboardingStepFactories::ready(const OnboardingStepContext& context) {
    // The lambda below keeps this reference, which holds as long as the flow does; the flow
    // outlives the pages.
    const APIKeySetup& keySetup = context.flow.keySetup();
    // `context` is captured by value here and below. The copy has its own openSettings function
    // and refers to the same models, so it stays usable after the caller's struct is gone.
    auto* page = new OnboardingReadyStep(readyShortcut(context), keySetup.hasStoredKey(),
                                         [context] { context.showSettings(); });
    QObject::connect(&context.model, &AppModel::shortcutDisplayChanged, page,
                     [page, context] { page->setShortcut(readyShortcut(context)); });
    QObject::connect(&keySetup, &APIKeySetup::hasStoredKeyChanged, page,
                     [page, &keySetup] { page->setHasAPIKey(keySetup.hasStoredKey()); });
    return page;
}
