#pragma once

// The one door into the probability engine for named operations: a
// specification, the statuses of its inputs, an operation name, the
// operation's arguments and the budget in; one JSON answer or a failure out.
// Only a specification that fails its check and an unknown name fail the
// call: a model that cannot be prepared, or an operation that cannot be
// answered on it (the budget's own stops included), answers the unavailable
// status, so the caller can show it beside the item. A caller that must
// report cancellation as an error checks the budget again after the call.

#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/probability_arguments.h"

namespace kelvra::core {

struct ProbabilitySpecification;
struct ProbabilityDistributionRow;
struct ProbabilityInputs;

// One of "probability_law", "probability_tree", "probability_event",
// "probability_relation", "check_probability_claim",
// "probability_distribution" and "probability_order_groups" (exact bytes,
// the evaluator's table of operations).
// A successful answer carries "evidence": the checker version, the
// top-level "given" exactly as sent ({"kind": "whole"} when absent), the law
// as declared, the model's normalization and the rule "exactFiniteLaw".
MathOutcome<nlohmann::json> probability_evaluate_operation(const ProbabilitySpecification& specification,
                                                           const nlohmann::json& input_statuses,
                                                           std::string_view name, const ProbabilityArguments& arguments,
                                                           ComputationBudget& budget);
// The same door for a specification that has just passed
// validate_probability_specification, which is not run a second time.
MathOutcome<nlohmann::json> probability_evaluate_checked_operation(const ProbabilitySpecification& specification,
                                                                   const nlohmann::json& input_statuses,
                                                                   std::string_view name,
                                                                   const ProbabilityArguments& arguments,
                                                                   ComputationBudget& budget);
// The same door's "probability_distribution" on a checked specification,
// the rows its answer lists also appended to `listed` as their exact
// numbers (core/probability/distribution.h), for a caller that works on
// them rather than reading the answer's texts back; the answer's rows and
// its evidence's law are then their written text. Nothing is appended
// unless the answer lists rows.
MathOutcome<nlohmann::json> probability_evaluate_checked_distribution(
    const ProbabilitySpecification& specification, const nlohmann::json& input_statuses,
    const ProbabilityArguments& arguments, ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed);
// The same three doors on a request's JSON, its members read first.
MathOutcome<nlohmann::json> probability_evaluate_operation(const ProbabilitySpecification& specification,
                                                           const nlohmann::json& input_statuses,
                                                           std::string_view name, const nlohmann::json& arguments,
                                                           ComputationBudget& budget);
MathOutcome<nlohmann::json> probability_evaluate_checked_operation(const ProbabilitySpecification& specification,
                                                                   const nlohmann::json& input_statuses,
                                                                   std::string_view name,
                                                                   const nlohmann::json& arguments,
                                                                   ComputationBudget& budget);
MathOutcome<nlohmann::json> probability_evaluate_checked_distribution(
    const ProbabilitySpecification& specification, const nlohmann::json& input_statuses,
    const nlohmann::json& arguments, ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed);
// The checked doors on inputs read once where their statuses were made. A
// caller that keeps the law's text as write_json_sorted_text writes it
// hands it to the distribution's door as `law_text`, which the evidence then
// carries instead of writing it again; empty, it is written here.
MathOutcome<nlohmann::json> probability_evaluate_checked_operation(const ProbabilitySpecification& specification,
                                                                   const ProbabilityInputs& inputs,
                                                                   std::string_view name,
                                                                   const ProbabilityArguments& arguments,
                                                                   ComputationBudget& budget);
MathOutcome<nlohmann::json> probability_evaluate_checked_distribution(
    const ProbabilitySpecification& specification, const ProbabilityInputs& inputs,
    const ProbabilityArguments& arguments, ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed,
    std::string_view law_text = {});
MathOutcome<nlohmann::json> probability_evaluate_checked_operation(const ProbabilitySpecification& specification,
                                                                   const ProbabilityInputs& inputs,
                                                                   std::string_view name,
                                                                   const nlohmann::json& arguments,
                                                                   ComputationBudget& budget);
MathOutcome<nlohmann::json> probability_evaluate_checked_distribution(
    const ProbabilitySpecification& specification, const ProbabilityInputs& inputs, const nlohmann::json& arguments,
    ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed, std::string_view law_text = {});

}  // namespace kelvra::core
