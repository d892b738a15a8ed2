#pragma once

#include <array>
#include <optional>

// The assistant's five pages, in the order the user meets them; compared by that order.
enum class OnboardingStep { welcome = 0, permissions = 1, apiKey = 2, shortcut = 3, ready = 4 };

namespace OnboardingSteps {

inline constexpr std::array<OnboardingStep, 5> all{
    OnboardingStep::welcome, OnboardingStep::permissions, OnboardingStep::apiKey,
    OnboardingStep::shortcut, OnboardingStep::ready};

constexpr int rawValue(OnboardingStep step) {
    return int(step);
}

// The step of raw value 0 to 4; nothing for any other value.
std::optional<OnboardingStep> fromRawValue(int rawValue);

// The step after `step`, none after the ready step.
std::optional<OnboardingStep> next(OnboardingStep step);

// The step before `step`, none before the welcome step.
std::optional<OnboardingStep> previous(OnboardingStep step);

} // namespace OnboardingSteps
