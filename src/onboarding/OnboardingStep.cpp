/*
 * Converts raw values to steps through one range check, which next and previous rely on: 4 + 1 and
 * 0 - 1 both give nothing.
 */
#include "OnboardingStep.h"

std::optional<OnboardingStep> OnboardingSteps::fromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue >= int(all.size()))
        return std::nullopt;
    return all[size_t(rawValue)];
}

std::optional<OnboardingStep> OnboardingSteps::next(OnboardingStep step) {
    return fromRawValue(rawValue(step) + 1);
}

std::optional<OnboardingStep> OnboardingSteps::previous(OnboardingStep step) {
    return fromRawValue(rawValue(step) - 1);
}
