#pragma once

#include "OnboardingStep.h"

class QWidget;
struct OnboardingStepContext;

// The page of each step, built anew each time the step comes on screen (so that a page starts
// every visit afresh) and kept current from the model while it is shown.
namespace OnboardingStepFactories {

QWidget* build(OnboardingStep step, const OnboardingStepContext& context);

QWidget* welcome(const OnboardingStepContext& context);
QWidget* permissions(const OnboardingStepContext& context);
QWidget* apiKey(const OnboardingStepContext& context);
QWidget* shortcut(const OnboardingStepContext& context);
QWidget* ready(const OnboardingStepContext& context);

} // namespace OnboardingStepFactories
