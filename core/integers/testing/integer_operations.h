#pragma once

// Inputs maps and operation runs for the integer engine's tests: every
// record or error as one line of text, so a table row shows it whole.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/integers/integer_dispatcher.h"
#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"

namespace kelvra::test_support {

// Exact inputs from (id, decimal text) pairs.
core::IntegerInputs exact_integer_inputs(const std::vector<std::pair<std::string, std::string>>& values);

// The record as compact sorted JSON, or "code: message".
std::string integer_outcome_text(const core::MathOutcome<nlohmann::json>& outcome);
// The same of a declared record, written as its generic value.
template <typename Record>
std::string integer_outcome_text(const core::MathOutcome<Record>& outcome) {
  return outcome ? core::print_json_value(core::write_json_value(*outcome))
                 : outcome.error().code + ": " + outcome.error().message;
}

// One dispatched operation under the given budget.
std::string run_integer_operation_text(const core::IntegerInputs& inputs, std::string_view name,
                                       const nlohmann::json& arguments, core::ComputationBudget& budget);

// The same under a fresh budget.
std::string run_integer_operation_text(const core::IntegerInputs& inputs, std::string_view name,
                                       const nlohmann::json& arguments);

}  // namespace kelvra::test_support
