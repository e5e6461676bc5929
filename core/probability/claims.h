#pragma once

// A claim about the model judged against the calculation it speaks of: an
// event's probability, the independence of two events, a variable's
// expectation or variance. The claimed quantity is computed by the
// operation that answers it, under the claim's own condition; the verdict
// is "established", "refuted", or "unavailable" when that calculation could
// not be completed exactly.

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/event_expr.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilityArguments;
struct ProbabilityModel;

// "check_probability_claim": the claim under "claim". The condition and
// its probability are the claim's "given", read by the evaluator, which the
// calculation reads again from the copy of the claim it is handed.
MathOutcome<nlohmann::json> probability_check_claim(const ProbabilityModel& model, const EventExpr& condition,
                                                    const BoundedRational& denominator,
                                                    const ProbabilityArguments& arguments, ComputationBudget& budget);

}  // namespace kelvra::core
