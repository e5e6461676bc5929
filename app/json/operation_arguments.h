#pragma once

// The arguments of the registered operations on a scalar item that take
// any, read once where the request arrives into the record of the operation
// its `operation.id` names. Each member is taken when it is of the kind it
// must be (a text, a flag, an exact value) and left absent otherwise: the
// operation refuses a missing one at its own step and in its own words, so
// reading never fails.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/comparison/condition_lines.h"
#include "core/json/json_box.h"
#include "core/rational.h"

namespace kelvra::app {

// What a both-sides operation is asked: the expression text `term` that
// add_both_sides adds, and the exact `value` that multiply_both_sides
// multiplies by (none when absent or unreadable).
struct BothSidesArguments {
  std::optional<std::string> term;
  std::optional<core::BoundedRational> value;
};

// What check_identity is asked: the conclusion (a text line, or a structured
// result of an earlier operation), the relation (absent: "equivalent"), a
// stated rule, the statement in force (an interval as the student wrote it)
// and whether the conclusion is compared as the answer.
struct IdentityArguments {
  // The conclusion when it is text.
  std::optional<std::string> conclusion;
  // The conclusion when it is anything else; null when absent.
  core::JsonBox structured;
  // The relation when it is text.
  std::optional<std::string> relation;
  // The rule as given (null when absent), which an established answer
  // echoes; its id when that is text, and its arguments as a both-sides
  // operation reads them.
  core::JsonBox rule;
  std::optional<std::string> rule_id;
  BothSidesArguments rule_arguments;
  std::optional<std::string> interval;
  // The interval read as conditions on the letter (under
  // core::kConditionScope), when it is one.
  std::optional<core::LetterCondition> condition;
  bool answer = false;
};

// What small_steps is asked: the line to reach (required) and the
// student's own line, each when it is text.
struct SmallStepsArguments {
  std::optional<std::string> conclusion;
  std::optional<std::string> student;
};

// What name_step is asked: the line written after the item, when it is
// text.
struct NameStepArguments {
  std::optional<std::string> conclusion;
};

// What find_slip is asked: the recorded line (required) and whether only the
// quadratic formula's slips are wanted.
struct SlipArguments {
  std::optional<std::string> conclusion;
  bool formula = false;
};

// The record of the arguments of the operation named: none (the monostate)
// for an operation that reads no arguments this way, or an id that names
// none of these.
using ScalarOperationArguments = std::variant<std::monostate, BothSidesArguments, IdentityArguments,
                                              SmallStepsArguments, NameStepArguments, SlipArguments>;

// `arguments` read as the operation `operation_id` reads them.
ScalarOperationArguments read_operation_arguments(std::string_view operation_id, const nlohmann::json& arguments);

// `arguments` read as a both-sides operation reads them: `term` when it is
// text, `value` when it reads as an exact rational.
BothSidesArguments read_both_sides_arguments(const nlohmann::json& arguments);

}  // namespace kelvra::app
