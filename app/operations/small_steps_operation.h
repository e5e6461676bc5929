#pragma once

// The working checker's question "which small steps lead from this item to
// the line written next?", answered as a registered operation, with the
// chain marked where a student's own line leaves it.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/operation_arguments.h"
#include "app/operations/operation_record.h"
#include "core/notation.h"
#include "core/steps/step_chain.h"

namespace kelvra::app {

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
