#pragma once

#include "Result.h"
#include "TranslationError.h"

#include <optional>

// What a call to the service that its caller can cancel gives back: nothing when the caller
// cancelled it (not a failure: nothing to show, nothing to log), else its value or its failure.
template<typename T> using CancellableResult = std::optional<Result<T, TranslationError>>;
