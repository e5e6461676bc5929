#pragma once

// Concrete claims about the inputs of an integer item (a gcd, a divisibility,
// a factorisation, a solution set...), recomputed with the engine's own
// operations and answered established or refuted with evidence, or
// unavailable with the reason.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/integers/integer_records.h"
#include "core/json/json_box.h"

namespace kelvra::core {

struct IntegerOperationArguments;

// Largest claim, as compact JSON text: far beyond a written claim, and a
// bound on the factor list long before its products are formed.
inline constexpr std::size_t kIntegerClaimByteLimit = 32'768;
// Factor entries of one factor claim, and the exponent range of each.
inline constexpr std::size_t kIntegerClaimFactorLimit = 256;
inline constexpr std::uint64_t kIntegerClaimExponentLimit = 256;

struct ClaimDecision {
  bool holds = false;
  JsonBox evidence;
};

// Decides the claim of the given kind; a malformed claim or a fact that
// cannot be computed fails.
MathOutcome<ClaimDecision> integers_decide_claim(std::string_view kind, const IntegerInputs& inputs,
                                                 const nlohmann::json& claim, ComputationBudget& budget);

// The answer to the request's `claim`: {kind "claim", outcome, claim,
// certificate {rule, version, evidence}} when decided, {..., diagnostic}
// when its truth is unavailable; malformed claims and cancellation fail.
MathOutcome<nlohmann::json> check_integer_claim(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                                ComputationBudget& budget);

}  // namespace kelvra::core
