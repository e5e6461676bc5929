/*
 * Decides whether two evaluated statements say the same thing, and writes item values, point
 * witnesses and statements as JSON for reporting such a decision. Two equations are first tested
 * for proportional coefficients, and their solution values and root sets are compared only when
 * that test says no. The caller's expansion counter is charged in the proportionality test alone,
 * while evaluating a statement in a context runs on a counter of its own. Nothing is kept between
 * calls.
 */
#include "app/operations/statement_agreement.h"

#include <algorithm>
#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/scalar_items/context_inputs.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/rational.h"
#include "core/value_json/meaning_json.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"
#include "core/weigh.h"

namespace kelvra::app {

namespace {

nlohmann::json agreement_optional_rational(const std::optional<core::BoundedRational>& value) {
  return value ? core::wire_write_rational_value(*value) : nlohmann::json(nullptr);
}

// The order a, b, constant is what lets coefficients_proportional pair two lists by index. The
// pointers lead into the argument, so it must outlive the array.
std::array<const core::BoundedRational*, 3> agreement_coefficient_list(const core::Coefficients& coefficients) {
  return {&coefficients.a, &coefficients.b, &coefficients.constant};
}

// The compact text of a kept JSON value, or none when a text in it is no
// valid UTF-8 and so cannot be written.
std::optional<std::string> agreement_compact_text(const nlohmann::json& value) {
  try {
    // The strict handler throws on invalid UTF-8 instead of replacing bytes, which could give two
    // different texts one key. Object members are written in sorted order, so equal objects give
    // equal texts however they were built.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

Result<bool> coefficients_proportional(const core::Coefficients& premise, const core::Coefficients& conclusion,
                                       std::uint64_t& counter) {
  // Charged before any arithmetic, so a refused call does no work, and the cost is the same
  // whatever the answer.
  if (auto charged = core::charge_work(counter, kProportionalityCharge); !charged) {
    return std::unexpected(math_error_to_app_error(charged.error()));
  }
  const auto from = agreement_coefficient_list(premise);
  const auto to = agreement_coefficient_list(conclusion);
  // The first nonzero premise coefficient fixes the factor, which also keeps the division below
  // from dividing by zero.
  const auto first = std::find_if(from.begin(), from.end(), [](const auto* c) { return !core::rational_is_zero(*c); });
  if (first == from.end()) {
    return std::all_of(to.begin(), to.end(), [](const auto* c) { return core::rational_is_zero(*c); });
  }
  // For (1, -5, 6) against (-3, 15, -18) the factor is -3 / 1 = -3, and then -5 · -3 = 15 and 6 ·
  // -3 = -18 confirm it.
  auto factor = core::rational_divide(*to[first - from.begin()], **first);
  if (!factor) return std::unexpected(math_error_to_app_error(factor.error()));
  // Without this test any premise would match an all-zero conclusion, since a factor of 0 turns
  // every product into 0: x - 1 would agree with 0.
  if (core::rational_is_zero(*factor)) return false;
  // Starts at 0 and not at the pivot, because the conclusion must be zero wherever the premise is:
  // (0, 1, -1) against (3, 2, -2) has factor 2 but fails at 0 ≠ 3.
  for (std::size_t index = 0; index < from.size(); ++index) {
    auto scaled = core::rational_multiply(*from[index], *factor);
    if (!scaled) return std::unexpected(math_error_to_app_error(scaled.error()));
    if (*scaled != *to[index]) return false;
  }
  return true;
}

// An entry that is no object and an object without the member both get the key "null", so they
// count as the same value.
std::optional<std::string> solution_value_key(const nlohmann::json& entry) {
  const auto exact = entry.is_object() ? entry.find("exact") : entry.end();
  return agreement_compact_text(exact != entry.end() ? *exact : nlohmann::json(nullptr));
}

std::optional<std::vector<std::string>> solution_value_keys(const nlohmann::json& solution_set) {
  if (!solution_set.is_object()) return std::nullopt;
  const auto values = solution_set.find("values");
  if (values == solution_set.end() || !values->is_array()) return std::nullopt;
  std::vector<std::string> keys;
  keys.reserve(values->size());
  for (const nlohmann::json& element : *values) {
    auto text = solution_value_key(element);
    // One unwritable element voids the whole list, so a partial list is never compared as if it
    // were complete.
    if (!text) return std::nullopt;
    keys.push_back(std::move(*text));
  }
  // std::unique drops only neighbouring repeats, so the sort must come first. Callers also rely on
  // the order for binary search and for comparing lists directly.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

namespace {

// Whether the two lists have the same exact values, multiplicity aside: the
// solution value keys of their written sets are the same.
bool same_exact_values(const std::vector<core::ScalarSolutionValue>& first,
                       const std::vector<core::ScalarSolutionValue>& second) {
  const auto within = [](const std::vector<core::ScalarSolutionValue>& from,
                         const std::vector<core::ScalarSolutionValue>& among) {
    return std::ranges::all_of(from, [&](const core::ScalarSolutionValue& value) {
      return std::ranges::any_of(among,
                                 [&](const core::ScalarSolutionValue& other) { return other.exact == value.exact; });
    });
  };
  // Both directions are needed: {1} lies within {-1, 1}, but not the other way round.
  return within(first, second) && within(second, first);
}

}  // namespace

Result<bool> statements_agree(const ScalarEvaluation& premise, const ScalarEvaluation& conclusion,
                              bool premise_is_equation, bool conclusion_is_equation, std::uint64_t& counter) {
  // Expressions are not scaled: x + 1 and 2x + 2 differ here, though x + 1 = 0 and 2x + 2 = 0
  // would agree.
  if (!premise_is_equation && !conclusion_is_equation) {
    return premise.result.coefficients == conclusion.result.coefficients;
  }
  if (premise_is_equation != conclusion_is_equation) return false;
  auto proportional = coefficients_proportional(premise.result.coefficients, conclusion.result.coefficients, counter);
  // An error and a plain yes both end here; only a definite no goes on to the solutions.
  if (!proportional || *proportional) return proportional;
  // Not proportional, yet saying the same: two equations without a
  // solution, say.
  const auto& premise_values = premise.exact_solutions.values;
  const auto& conclusion_values = conclusion.exact_solutions.values;
  // A missing value list is not an empty one, so it never matches a present list. When both are
  // missing, the root sets alone decide.
  if (premise_values.has_value() != conclusion_values.has_value()) return false;
  if (premise_values && !same_exact_values(*premise_values, *conclusion_values)) return false;
  return premise.result.root_set == conclusion.result.root_set;
}

Result<std::shared_ptr<const ScalarEvaluation>> evaluate_in_scalar_context(const Item& item, const Context& context,
                                                                           const core::ScalarItem& statement) {
  std::uint64_t counter = 0;
  return share_scalar_evaluation(item, statement, context, counter);
}

nlohmann::json wire_write_item_residual_value(const ItemValueAt& value) {
  if (!value.value) return nullptr;
  return core::wire_write_rational_value(*value.value);
}

nlohmann::json wire_write_item_value_at_value(const ItemValueAt& value) {
  nlohmann::json out{{"left", agreement_optional_rational(value.left)},
                     {"right", agreement_optional_rational(value.right)},
                     {"defined", value.decided}};
  if (value.value_latex) out["notation"] = *value.value_latex;
  // Without a verdict the relation rows and the joiner are left out, even when the value carries
  // them.
  if (!value.holds) return out;
  out["holds"] = *value.holds;
  nlohmann::json relations = nlohmann::json::array();
  for (const core::RelationEvaluation& row : value.relations) {
    relations.push_back({{"left", agreement_optional_rational(row.left)},
                         {"right", agreement_optional_rational(row.right)},
                         {"operator", row.op},
                         {"holds", row.holds}});
  }
  out["relations"] = std::move(relations);
  if (value.joiner) out["joiner"] = *value.joiner;
  return out;
}

core::JsonBox write_point_witness(std::string_view target_id, const std::map<std::string, core::BoundedRational>& point,
                                  const ItemValueAt& premise, const ItemValueAt& conclusion, std::string_view flag) {
  nlohmann::json point_values = nlohmann::json::object();
  for (const auto& [id, value] : point) point_values[id] = core::wire_write_rational_value(value);
  // The target must be a key of the point, since std::map::at throws when it is not.
  return nlohmann::json{
      {"targetSymbolId", target_id},
      {"value", core::wire_write_rational_value(point.at(std::string(target_id)))},
      {"values", std::move(point_values)},
      {"premiseResidual", wire_write_item_residual_value(premise)},
      {"conclusionResidual", wire_write_item_residual_value(conclusion)},
      {"premiseSides", wire_write_item_value_at_value(premise)},
      {"conclusionSides", wire_write_item_value_at_value(conclusion)},
      {std::string(flag), true},
  };
}

core::JsonBox write_side_statement(const core::ScalarItem& statement, const ScalarEvaluation& evaluation) {
  const auto analysis = [](const std::optional<core::MathResult>& side) {
    return side ? core::wire_write_math_result_value(*side) : nlohmann::json(nullptr);
  };
  // Notation and payload come from the statement but the sides from the evaluation, so the caller
  // must pass the evaluation of this same statement.
  return nlohmann::json{
      {"kind", "statement"},
      {"left", analysis(evaluation.left)},
      {"notation", core::scalar_item_to_latex(statement)},
      {"payload", core::wire_write_scalar_item_value(statement)},
      {"right", analysis(evaluation.right)},
  };
}

std::optional<core::ScalarItem> read_optional_item_field(const nlohmann::json& object, std::string_view prefix,
                                                         std::string_view member) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(member);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  auto reading = core::read_scalar_item(found->get_ref<const std::string&>(), prefix);
  // The reader's error is dropped, so the caller cannot tell an unreadable text from an absent
  // member.
  if (!reading) return std::nullopt;
  return std::move(reading->item);
}

}  // namespace kelvra::app
