#pragma once

// Inputs maps and operation runs for the integer engine's tests: every
// record or error as one line of text, so a table row shows it whole.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/integers/integer_dispatcher.h"
#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"
#include "core/json/format.h"

namespace kelvra::test_support {

// Exact inputs from (id, decimal text) pairs.
inline core::IntegerInputs exact_integer_inputs(const std::vector<std::pair<std::string, std::string>>& values) {
  core::IntegerInputs inputs;
  for (const auto& [id, text] : values) {
    inputs.emplace(id, core::wire_write_integer_value_record(core::require_integer_value(text)));
  }
  return inputs;
}

// The record as compact sorted JSON, or "code: message".
inline std::string integer_outcome_text(const core::MathOutcome<nlohmann::json>& outcome) {
  return outcome ? core::print_json_value(*outcome) : outcome.error().code + ": " + outcome.error().message;
}

// One dispatched operation under the given budget.
inline std::string run_integer_operation_text(const core::IntegerInputs& inputs, std::string_view name,
                                              const nlohmann::json& arguments, core::ComputationBudget& budget) {
  return integer_outcome_text(core::integers_dispatch_operation(inputs, name, arguments, budget));
}

// The same under a fresh budget.
inline std::string run_integer_operation_text(const core::IntegerInputs& inputs, std::string_view name,
                                              const nlohmann::json& arguments) {
  core::ComputationBudget budget = core::start_computation_budget();
  return run_integer_operation_text(inputs, name, arguments, budget);
}

}  // namespace kelvra::test_support
