/*
 * Turns decimal text into input records, runs integer operations through the dispatcher and
 * flattens the outcome to one line of text, so that tests compare successes and refusals alike as
 * strings.
 */
#include "core/integers/testing/integer_operations.h"

#include <nlohmann/json.hpp>

namespace kelvra::test_support {

core::IntegerInputs exact_integer_inputs(const std::vector<std::pair<std::string, std::string>>& values) {
  core::IntegerInputs inputs;
  for (const auto& [id, text] : values) {
    // The text passes through the engine's own value reader and record writer, so tests supply
    // inputs in wire form.
    inputs.emplace(id, core::wire_write_integer_value_record(core::require_integer_value(text)));
  }
  return inputs;
}

std::string integer_outcome_text(const core::MathOutcome<nlohmann::json>& outcome) {
  return outcome ? core::print_json_value(*outcome) : outcome.error().code + ": " + outcome.error().message;
}

// The caller keeps the budget, so its counters can be inspected after the run or shared between
// runs.
std::string run_integer_operation_text(const core::IntegerInputs& inputs, std::string_view name,
                                       const nlohmann::json& arguments, core::ComputationBudget& budget) {
  return integer_outcome_text(
      core::integers_dispatch_operation(inputs, name, core::read_integer_operation_arguments(arguments), budget));
}

std::string run_integer_operation_text(const core::IntegerInputs& inputs, std::string_view name,
                                       const nlohmann::json& arguments) {
  // This budget ends with the call, so no charges carry over from one run to the next.
  core::ComputationBudget budget = core::start_computation_budget();
  return run_integer_operation_text(inputs, name, arguments, budget);
}

}  // namespace kelvra::test_support
