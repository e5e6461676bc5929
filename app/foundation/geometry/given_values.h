#pragma once

// The given values a function or construction request carries for the
// symbols of its shared group, applied to the group's context before the
// rest of the review, declaring a new scalar symbol where a given names none.

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/geometry_item_request.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"

namespace kelvra::app {

// A symbol declared by a given is named by 1 to this many bytes, each an
// ASCII letter, digit or '_': it becomes part of the symbol's id.
inline constexpr std::size_t kSharedGivenNameBytesMax = 32;

// Applies the request's `givenValues` (at most kGroupGivenValuesMax, each
// naming its symbol by `name` or `symbolId`, with an optional `value` and
// `sources`) to `context`: a given with a value replaces the symbol's given
// value, one without (or with null) removes it and keeps the symbol; every
// remaining given value is brought into expression form, and the context's
// version becomes 2. Answers false, touching nothing, when the request has
// no `givenValues` array; true otherwise, and the caller records a new
// context version. Refusals are invalid_request with the sentence of what is
// wrong; the value reader's failures pass through. On failure the context is
// left half changed and the caller discards it.
Result<bool> review_shared_given_values(const GeometryItemRequest& request, Context& context,
                                        core::ComputationBudget& budget);

}  // namespace kelvra::app
