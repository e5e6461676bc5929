#pragma once

// The one door into the counting engine: a captured specification, the
// parameter values of its context, an operation name, the operation's
// arguments and the budget in; one JSON answer or a failure out. The
// specification is checked and resolved for this call only; nothing is kept.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "core/budget.h"
#include "core/counting/counting_arguments.h"
#include "core/counting/model.h"
#include "core/counting/specification.h"
#include "core/errors.h"

namespace kelvra::core {

// Runs one of "counting_tree", "counting_count", "counting_outcomes",
// "check_counting_claim" and "counting_order_groups" on the node named by
// the argument `nodeId` (a text; the root otherwise). An unregistered name
// fails before the specification is looked at; a specification that fails
// its check fails; a specification that cannot be resolved with these values
// (an unset or unusable parameter, a size past its limit) answers the count
// status answer of that failure, whatever the operation.
MathOutcome<nlohmann::json> counting_evaluate_operation(const CountingSpecification& specification,
                                                        const CountingParameterValues& values, std::string_view name,
                                                        const CountingArguments& arguments, ComputationBudget& budget);
// The same of a request's JSON, its members read first.
MathOutcome<nlohmann::json> counting_evaluate_operation(const CountingSpecification& specification,
                                                        const CountingParameterValues& values, std::string_view name,
                                                        const nlohmann::json& arguments, ComputationBudget& budget);

// The engine's fixed refusals, each built once (code invalid_counting).
// "Choose a registered counting operation."
MathError counting_unregistered_operation_error();
// "Choose a node of this captured model."
MathError counting_unknown_node_error();
// "State whether membership is claimed."
MathError counting_membership_unstated_error();
// "Supply at most 256 proposed outcomes."
MathError counting_outcome_list_limit_error();
// "Choose sample or complete list."
MathError counting_list_meaning_error();
// "Supply the proposed count."
MathError counting_proposed_count_missing_error();

}  // namespace kelvra::core
