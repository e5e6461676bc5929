#pragma once

// The probability engine's own error code and its common constructor, and
// the status an answer takes when the model or the computation fails.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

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

// {"diagnostic": {"code", "message"}, "status": "unavailable"}: how a model
// that cannot be prepared, or an operation that cannot be answered, is shown
// beside its item instead of failing the call.
nlohmann::json probability_unavailable_status(const MathError& error);

}  // namespace kelvra::core
