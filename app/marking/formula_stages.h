#pragma once

// What the walk tries on a line no thread of working took, before the line
// opens a thread of its own: the line again with its letter replaced by the
// thread's letter, the line as the graph of a function or the line through
// two points, and the line as a value the marker can write a formula for
// (the vertex coordinates U and W of the parabola in force, the slope m
// through the two points written last).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A formula the working's document decided the line against, with the step
// recorded for it.
struct FormulaFinding {
  // The function's line, or the last point line of a slope; none when the
  // quadratic came from the exercise's answer.
  std::optional<std::uint64_t> against;
  // The line's `formula` record.
  core::JsonBox formula;
  ItemRef item;
  // "established" or "refuted", with the check's record.
  std::string outcome;
  std::shared_ptr<const OperationRecord> record;
  // The recorded step's conclusion.
  ItemRef conclusion;
  std::optional<FactorItems> factors;
};

// {"kind": "slope", "lines": [first, second]}.
core::JsonBox slope_formula_value(std::uint64_t first_line, std::uint64_t second_line);

// Sets the state's letter-changed flag when the first thread tried knew no
// such letter and the line, written in that thread's letter, follows from it.
Task<Result<void>> try_replaced_letter(JudgingState& state);

// The current line, when it is a function line, judged as a graph or as the
// line through two points; whether it was.
Task<Result<bool>> judge_line_as_graph(JudgingState& state);

// As above, setting `judged` when the line was judged.
Task<Result<void>> try_graph_of_line(JudgingState& state);

// The formula the line names, decided and recorded; none when the line
// names none or the notebook cannot decide it. A step the document
// has no room for makes the line "too_long" and sets `judged`.
Task<Result<std::optional<FormulaFinding>>> find_line_formula(JudgingState& state);

}  // namespace kelvra::app
