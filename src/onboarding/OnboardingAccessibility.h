#pragma once

// How the assistant's own widgets read to screen readers: the window as a window, titles as
// headings, decoration (icons,
// tiles, key caps drawn beside words that already say it) left out, the page indicator as one
// label, and a button drawn from several pieces as one button. Installed once, before any of
// those widgets is built.
namespace OnboardingAccessibility {

void install();

} // namespace OnboardingAccessibility
