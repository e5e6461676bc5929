#pragma once

// Judging one statement against another in the same context: whether two
// prepared evaluations say the same thing, any statement evaluated as if it
// were an item's meaning, the value of an item at given symbol values as
// JSON, and the optional reading of a statement from a request member.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/scalar_items/evaluation.h"
#include "core/algebra/item_evaluation.h"
#include "core/expr.h"
#include "core/json/json_box.h"
#include "core/polynomial_lines/math_result.h"

namespace kelvra::app {

// The value of a read item at given symbol values: `decided` says whether it
// is defined there, `value` is its residual (left − right, or the
// expression's value), `value_latex` the item's exact value written out.
using ItemValueAt = core::ItemEvaluation;

// What each proportionality test charges to the run's expansion counter.
inline constexpr std::uint64_t kProportionalityCharge = 4;

// Whether the conclusion's coefficients are the premise's times one nonzero
// factor; all-zero coefficients are proportional only to all-zero ones.
// Fails on the expansion counter or the bounded arithmetic.
Result<bool> coefficients_proportional(const core::Coefficients& premise, const core::Coefficients& conclusion,
                                       std::uint64_t& counter);

// The compact text of the `exact` member of one solution entry (null when
// absent); none when it cannot be written.
std::optional<std::string> solution_value_key(const nlohmann::json& entry);

// The sorted distinct compact texts of the `exact` members of the `values`
// of a solution-set object; none when `values` is no array or an element
// cannot be written.
std::optional<std::vector<std::string>> solution_value_keys(const nlohmann::json& solution_set);

// Two expressions agree when their coefficients are equal; an equation never
// agrees with an expression; two equations agree when proportional, else
// when their solution values and root-set descriptions are the same.
Result<bool> statements_agree(const ScalarEvaluation& premise, const ScalarEvaluation& conclusion,
                              bool premise_is_equation, bool conclusion_is_equation, std::uint64_t& counter);

// `statement` prepared as the meaning of `item` in `context`, under an
// expansion counter of its own; every refusal of the preparation is passed
// on (a context with assumptions among them). The kept evaluation itself is
// handed out, for callers that only read it.
Result<std::shared_ptr<const ScalarEvaluation>> evaluate_in_scalar_context(const Item& item, const Context& context,
                                                                           const core::ScalarItem& statement);

// {left, right, defined} and, when present, notation; when the item states
// a verdict also holds, relations and joiner. Keys sorted.
nlohmann::json wire_write_item_value_at_value(const ItemValueAt& value);

// The value's residual (left − right, or the expression's value) as an
// exact rational; null where it has none.
nlohmann::json wire_write_item_residual_value(const ItemValueAt& value);

// The witness of a point at which a relation between two items fails:
// {targetSymbolId, value (the target's), values (the point, {id: value}),
// premiseResidual, conclusionResidual, premiseSides, conclusionSides} and
// `flag` true, naming the check that found it. Keys sorted.
core::JsonBox write_point_witness(std::string_view target_id, const std::map<std::string, core::BoundedRational>& point,
                                  const ItemValueAt& premise, const ItemValueAt& conclusion, std::string_view flag);

// A statement both of whose sides one operation changed: {kind "statement",
// left, notation, payload, right}, the statement as a scalar item and its
// LaTeX, and the analyses of its sides in `evaluation` (null when missing).
core::JsonBox write_side_statement(const core::ScalarItem& statement, const ScalarEvaluation& evaluation);

// The statement in the text member `member` of `object`, its letters read
// under `prefix`; none when the member is absent, no text, or does not read.
std::optional<core::ScalarItem> read_optional_item_field(const nlohmann::json& object, std::string_view prefix,
                                                         std::string_view member);

}  // namespace kelvra::app
