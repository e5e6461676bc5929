#pragma once

// The working checker's question "which typical slip turns this item into
// the line the student wrote?", answered as a registered operation: the
// slip's code, the values it was applied with and, when one is found, the
// line that should have been written. A drawn curve ("curva" and its points)
// is judged against the item's own graph first.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/operation_arguments.h"
#include "app/operations/operation_record.h"
#include "app/scalar_items/evaluation.h"
#include "core/notation.h"

namespace kelvra::app {

// Takes the recorded line and the formula flag of `arguments` and writes the
// first proposed slip whose slipped line says what the recorded line says as
// `result` of an "established" record; null when no slip explains the line.
// Slipped lines written side by side like the recorded line are tried
// first, then the point and line slips. A recorded line that does not read
// is written as the record's diagnostic; one that cannot be evaluated in the
// context is judged as find_slip_without_evaluation judges it. Errors: a
// missing conclusion, an unreadable item meaning and a failed comparison.
Result<void> run_find_slip(const Item& item, const Context& context, const ScalarEvaluation& evaluation,
                           const SlipArguments& arguments, OperationRecord& record, const core::Notation& notation);

// The same search for an item that has no evaluation: a recorded point is
// tried as a point with its coordinates swapped or one sign changed, then
// the slips are compared by exact line comparison. A recorded line that
// does not read leaves the record as it is.
Result<void> find_slip_without_evaluation(const Item& item, const Context& context, const SlipArguments& arguments,
                                          OperationRecord& record, const core::Notation& notation);

}  // namespace kelvra::app
