// Filled by the onboarding interface.
