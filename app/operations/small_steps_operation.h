#pragma once

// The working checker's question "which small steps lead from this item to
// the line written next?", answered as a registered operation, with the
// chain marked where a student's own line leaves it.

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/operations/operation_record.h"
#include "core/notation.h"

namespace kelvra::app {

// Reads `conclusion` (required text) and `student` (optional text) from
// `arguments`, names the steps from the item's meaning to the conclusion in
// the context's target symbol, and writes the chain, marked against the
// student's line when there is one, as `result` of an "established" record;
// `result` stays null when no step is named or the student's line is not
// placed on the chain. A missing conclusion, a line that does not read (the
// reader's error) and an unreadable item meaning are errors.
Result<void> small_steps_operation(const Item& item, const Context& context, const nlohmann::json& arguments,
                                   OperationRecord& record, const core::Notation& notation);

}  // namespace kelvra::app
