#pragma once

// The "counting_count" answer: how many outcomes a node has, exactly (below
// 2^256), with the rule and numbers that give it, or how far the scan of a
// constrained choice went; a size that cannot be given becomes a status
// answer rather than a failure.

#include <gmpxx.h>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct ResolvedChoice;

// {kind "count", status "exact", value, evidence} for an arrangement,
// product or union (children recomputed under the same budget); "exact" or
// "partial" from a full scan for a constrained node; a status answer when a
// size fails or reaches 2^256. Fails only with the failures of a scan or of a
// child's answer.
MathOutcome<nlohmann::json> counting_count_answer(const ResolvedChoice& node, ComputationBudget& budget);

// {diagnostic {code, message}, kind "count", status}: "canceled",
// "missingInput", "incompatibleInput" (incompatible_input and
// nonnegative_integer_required) or "limitExceeded" for every other code.
nlohmann::json counting_status_answer(const MathError& error);

// The record that carries a parameter's value into the engine: {"status":
// "exact", "value": canonical decimal text}, or {"diagnostic": {"code",
// "message"}, "status": "missingInput" | "incompatibleInput"}; keys sorted.
nlohmann::json counting_write_parameter_value(const MathOutcome<mpz_class>& value);

}  // namespace kelvra::core
