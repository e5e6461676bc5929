#pragma once

// The probability engine's own error codes and their common constructor.

#include <string_view>

#include "core/errors.h"

namespace kelvra::core {

// Every failure of the engine that has no more specific code.
inline constexpr std::string_view kCodeInvalidProbability = "invalid_probability";

// A condition of probability zero, under which nothing can be conditioned.
inline constexpr std::string_view kCodeUndefinedConditioning = "undefined_conditioning";
// A copy of a model past the outcomes a copy may hold.
inline constexpr std::string_view kCodeCopyLimit = "copy_limit";
// A trial's list of outcomes to draw from past its bound.
inline constexpr std::string_view kCodeSamplingPreparationLimit = "sampling_preparation_limit";

// The error with code invalid_probability and a copy of the message.
MathError invalid_probability_error(std::string_view message);

}  // namespace kelvra::core
