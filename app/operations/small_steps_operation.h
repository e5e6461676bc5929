#pragma once

// The working checker's question "which small steps lead from this item to
// the line written next?", answered as a registered operation, with the
// chain marked where a student's own line leaves it.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/operations/operation_record.h"
#include "core/notation.h"
#include "core/steps/step_chain.h"

namespace kelvra::app {

// What small_steps is asked: the line to reach (required) and the
// student's own line, each when it is text.
struct SmallStepsArguments {
  std::optional<std::string> conclusion;
  std::optional<std::string> student;
};

// The arguments as a request gives them: `conclusion` and `student` when
// each is text.
SmallStepsArguments read_small_steps_arguments(const nlohmann::json& arguments);

// The steps named from the item's meaning to the conclusion in the
// context's target symbol, marked against the student's line when there is
// one; none when no step is named or the student's line is not placed on
// the chain. A missing conclusion, a line that does not read (the reader's
// error) and an unreadable item meaning are errors.
Result<std::optional<core::SmallSteps>> name_small_steps_to_line(const Item& item, const Context& context,
                                                                  const SmallStepsArguments& arguments,
                                                                  const core::Notation& notation);

// The chain written as `result` of an "established" record (null when
// there is none).
void set_small_steps_answer(OperationRecord& record, const std::optional<core::SmallSteps>& steps);

}  // namespace kelvra::app
