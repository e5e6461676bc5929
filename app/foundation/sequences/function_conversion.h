#pragma once

// Reading a real function of the functions workspace as a sequence over an
// integer index domain, and reading the value a person gives to a local
// sequence parameter. The review of a proposed sequence item and its
// commands build on both; nothing here writes.

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/functions/function_expr.h"
#include "core/json/json_box.h"
#include "core/rational.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_expr.h"

namespace kelvra::app {

// Succeeds when every index from `first` (to `last`, or without end) lies in
// the function's domain. invalid_request refusals, in this order: "Sequence
// conversion needs one interval and finite rational exclusions." (not one
// interval, or periodic exclusions); "Sequence conversion needs rational
// interval bounds."; "The integer index domain extends outside the
// function's domain." (first, then last); "An unbounded sequence needs a
// function domain unbounded above."; "Sequence conversion needs rational
// excluded points."; "The function excludes an integer in the chosen
// sequence domain.". Failures of the functions engine keep their code and
// message.
Result<void> check_sequence_function_conversion(const core::RealDomain& domain, std::int64_t first,
                                                std::optional<std::int64_t> last, core::ComputationBudget& budget);

// null: no value; a text: an expression read as a term rule of "a" in "n"
// and evaluated exactly at n = 0 without parameters or earlier terms (the
// engine's failures keep their code and message); otherwise a WireRational,
// or invalid_data.
Result<std::optional<core::BoundedRational>> read_sequence_parameter_value(const nlohmann::json& value);

// A function item read as an explicit rule: its body in the sequence's
// index, the exact values its parameters take in the function's group
// (keyed by the parameter's name in the sequence), and the conversion record
// {domain, domainCheckEvidenceId (fresh), function, indexDomain, outcome,
// scope}.
struct ConvertedFunction {
  core::SequenceExpr body;
  core::ParameterValues source_values;
  core::JsonBox conversion;
};

// The function is defined as the functions workspace defines it, its domain
// checked against the index domain, and every symbol of its body but its
// argument becomes a sequence parameter named by the symbol's display name
// (the text after its last ':'), since the sequences engine takes names, not
// ids. Refusals after those of the definition and the domain check:
// invalid_request "Give each function parameter a name apart from the index
// and the others." when a display name is the index's or another
// parameter's; "This conversion requires exact rational parameters." for a
// valued parameter whose value is not an exact rational; the conversion's
// failures; those of the function's scope reference.
Result<ConvertedFunction> convert_sequence_function_item(const MathDocumentState& workspace, const Item& function,
                                                         std::string_view index, std::int64_t first,
                                                         std::optional<std::int64_t> last,
                                                         core::ComputationBudget& budget);

}  // namespace kelvra::app
