#pragma once

// Two operations over the events of a prepared model, under the request's
// condition: the conditional probability of one event, and how two events
// share the conditioned space (the four regions they cut, independence,
// overlap). An answer that needs a scan of the outcomes and stops at a
// limit still answers, "partial", with what the scan reached.

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/event_expr.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilityArguments;
struct ProbabilityModel;

// "probability_event": the event under "eventId" (a declared id) or else
// under "event" (an id or a typed event), weighed together with the
// condition and divided by the condition's probability.
MathOutcome<nlohmann::json> probability_event_operation(const ProbabilityModel& model, const EventExpr& condition,
                                                        const BoundedRational& denominator,
                                                        const ProbabilityArguments& arguments, ComputationBudget& budget);

// "probability_relation": the events under "left" and "right".
MathOutcome<nlohmann::json> probability_relation_operation(const ProbabilityModel& model,
                                                           const EventExpr& condition,
                                                           const BoundedRational& denominator,
                                                           const ProbabilityArguments& arguments,
                                                           ComputationBudget& budget);

}  // namespace kelvra::core
