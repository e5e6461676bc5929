/*
 * Turns the JSON witness of a refuted check into the report a wrong line shows. The asynchronous
 * builder first decides whether the two items need evaluating at the witness's value, then hands
 * both results, null where nothing was evaluated, to the plain reader. The reader merges each
 * result with the witness's own sides and residual, and takes the remaining members straight from
 * the witness. Whether the witness brings premise sides steers both steps: it rules out evaluation
 * and shapes how a side without a result is read.
 */
#include "app/marking/witness_report.h"

#include <optional>
#include <string>
#include <utility>

#include "app/json/marking_json.h"
#include "app/marking/document_questions.h"
#include "core/json/member_lookups.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

// The witness says which line the value solves in the notebook's words; the
// verdict names the lines by where they stand.
std::optional<std::string> witness_solves_side(const nlohmann::json& witness) {
  const std::string* solves = core::json_text_member(witness, "solves");
  if (solves == nullptr) return std::nullopt;
  if (*solves == "premise") return "above";
  if (*solves == "conclusion") return "here";
  return std::nullopt;
}

// An empty object counts as sides too; null, text or a missing member does not.
bool witness_has_premise_sides(const nlohmann::json& witness) {
  return core::json_object_size(core::json_member_or_null(witness, "premiseSides")).has_value();
}

}  // namespace

WitnessValue read_witness_value_entry(const nlohmann::json& entry) {
  return WitnessValue{symbol_name_of_id(core::json_member_or_null(entry, "symbolId")),
                      core::json_member_or_null(entry, "value")};
}

WitnessReport read_witness_report(const nlohmann::json& witness, const nlohmann::json& premise_check,
                                  const nlohmann::json& conclusion_check) {
  // The premise's flag is used for the conclusion side as well, so changing it affects both halves
  // of the report.
  const bool has_premise_sides = witness_has_premise_sides(witness);
  WitnessReport report;
  report.symbol = symbol_name_of_id(core::json_member_or_null(witness, "targetSymbolId"));
  report.value = core::json_member_or_null(witness, "value");
  report.above = build_relation_check(premise_check, core::json_member_or_null(witness, "premiseSides"),
                                      core::json_member_or_null(witness, "premiseResidual"), has_premise_sides);
  report.here = build_relation_check(conclusion_check, core::json_member_or_null(witness, "conclusionSides"),
                                     core::json_member_or_null(witness, "conclusionResidual"), has_premise_sides);
  // A single value says no more than the value itself.
  const nlohmann::json& values = core::json_member_or_null(witness, "values");
  // Only an array has a size here. Values keyed by symbol count as 0 and are dropped unless
  // witness_with_listed_values has listed them first.
  if (const std::size_t count = core::json_array_size(values).value_or(0); count >= 2) {
    report.values.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      report.values.push_back(read_witness_value_entry(core::json_array_item(values, k)));
    }
  }
  report.notation = core::json_optional_text(witness, "notation");
  report.solves = witness_solves_side(witness);
  report.outside = core::json_optional_text(witness, "outside");
  report.near = core::json_as_boolean(core::json_member_or_null(witness, "near")).value_or(false);
  return report;
}

// The parameters are references held across suspensions, so the caller must keep the items and the
// witness alive until the task has finished.
Task<WitnessReport> build_witness_report(MarkerContext& context, const ItemRef& premise_item,
                                         const ItemRef& conclusion_item, const nlohmann::json& witness) {
  core::JsonBox premise_check;
  core::JsonBox conclusion_check;
  const nlohmann::json& value = core::json_member_or_null(witness, "value");
  if (!witness_has_premise_sides(witness) && json_value_is_set(value)) {
    // The value is read once for both items; one that is no exact value is
    // asked of neither.
    if (auto candidate = core::wire_read_rational_struct_value(value)) {
      premise_check = co_await check_item_value(context, premise_item, *candidate);
      // The last use may move the candidate; the premise check before it still needs it whole.
      conclusion_check = co_await check_item_value(context, conclusion_item, std::move(*candidate));
    }
  }
  co_return read_witness_report(witness, premise_check, conclusion_check);
}

}  // namespace kelvra::app
