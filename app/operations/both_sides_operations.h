#pragma once

// The same operation applied to both sides of an equation (adding a term,
// multiplying by a nonzero number) with a check that the solution set did
// not change, and the naming of the kind of step from an item to the line
// written after it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/operation_arguments.h"
#include "app/operations/operation_record.h"
#include "app/scalar_items/evaluation.h"
#include "core/rational.h"

namespace kelvra::app {

// The equation with `term` (add_both_sides, an expression text) added to,
// or the nonzero exact `value` (any other id) multiplying, each side, old
// side first. Answers {kind "statement", left, notation, payload, right}:
// the new equation as a scalar item and its LaTeX, and the analyses of its
// sides (null when missing). Every refusal is an error: an item that is no
// equation, a missing or unreadable operand, a zero factor, a failed
// evaluation or proportionality check, or a changed solution set.
Result<core::JsonBox> run_both_sides_operation(const Item& item, const Context& context,
                                                const ScalarEvaluation& evaluation, std::string_view operation_id,
                                                const BothSidesArguments& arguments, std::uint64_t& counter);

// Names the change from the item to the line `conclusion` in the context's
// target symbol: `result` "factorised", "expanded", "collected", "split" or
// null, in an "established" record. A conclusion that does not read is
// written as the record's diagnostic and the record is left unavailable. A
// missing conclusion and an unreadable item meaning are errors.
Result<void> run_name_step(const Item& item, const Context& context, const NameStepArguments& arguments,
                           OperationRecord& record);

}  // namespace kelvra::app
